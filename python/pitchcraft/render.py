"""A top-down picture of a match as an (H, W, 3) uint8 image, drawn with numpy alone: the pitch
with its lines and goals, team 0's players blue, team 1's red, the holder ringed, the ball.
The pitch's length (the world's Y axis) runs left to right, +Y on the right."""

import numpy as np

GRASS = (54, 122, 58)
GRASS_STRIPE = (60, 132, 64)
LINE = (235, 235, 235)
TEAM_COLOURS = ((40, 90, 220), (215, 45, 45))
HOLDER_RING = (250, 220, 40)
BALL = (255, 255, 255)
BALL_EDGE = (20, 20, 20)
MARGIN = 4.0  # metres of ground beyond the lines


class _Canvas:
    def __init__(self, half_length, half_width, scale):
        self.scale = scale
        self.hl, self.hw = half_length, half_width
        self.w = int(round(2 * (half_length + MARGIN) * scale))
        self.h = int(round(2 * (half_width + MARGIN) * scale))
        self.image = np.empty((self.h, self.w, 3), np.uint8)
        # Pixel centres in pitch metres: column -> y, row -> x.
        self.ys = (np.arange(self.w) + 0.5) / scale - (half_length + MARGIN)
        self.xs = (half_width + MARGIN) - (np.arange(self.h) + 0.5) / scale

    def fill(self, mask, colour):
        self.image[mask] = colour

    def rect(self, x0, x1, y0, y1, colour):
        """A filled rectangle, in metres."""
        rows = (self.xs >= min(x0, x1)) & (self.xs <= max(x0, x1))
        cols = (self.ys >= min(y0, y1)) & (self.ys <= max(y0, y1))
        self.image[np.ix_(rows, cols)] = colour

    def outline(self, x0, x1, y0, y1, colour, width):
        self.rect(x0, x1, y0, y0 + width * np.sign(y1 - y0 or 1), colour)
        self.rect(x0, x1, y1, y1 - width * np.sign(y1 - y0 or 1), colour)
        self.rect(x0, x0 + width * np.sign(x1 - x0 or 1), y0, y1, colour)
        self.rect(x1, x1 - width * np.sign(x1 - x0 or 1), y0, y1, colour)

    def disc(self, x, y, radius, colour):
        """A filled disc, drawn within its bounding box only."""
        if not (np.isfinite(x) and np.isfinite(y)):
            return
        rows = np.nonzero(np.abs(self.xs - x) <= radius)[0]
        cols = np.nonzero(np.abs(self.ys - y) <= radius)[0]
        if rows.size == 0 or cols.size == 0:
            return
        r0, r1, c0, c1 = rows[0], rows[-1] + 1, cols[0], cols[-1] + 1
        inside = (self.xs[r0:r1, None] - x) ** 2 + (self.ys[None, c0:c1] - y) ** 2 <= radius * radius
        self.image[r0:r1, c0:c1][inside] = colour


def draw_match(view, scale=4.0):
    """The picture of `view` (VectorEnv.view(match): half_length, half_width, goal_width,
    ball, players (team, player, x/y/heading), parked, holder); `scale` pixels per metre."""
    hl, hw = float(view["half_length"]), float(view["half_width"])
    c = _Canvas(hl, hw, scale)
    c.image[:] = GRASS
    stripe = (np.floor((c.ys + hl) / (2 * hl / 12)).astype(int) % 2 == 1)
    c.image[:, stripe] = GRASS_STRIPE

    lw = max(0.12, 1.0 / scale)  # at least a pixel wide
    c.outline(-hw, hw, -hl, hl, LINE, lw)
    c.rect(-hw, hw, -lw / 2, lw / 2, LINE)  # the halfway line
    dist = np.hypot(c.xs[:, None], c.ys[None, :])
    c.fill(np.abs(dist - 9.15) <= lw / 2, LINE)  # the centre circle
    c.disc(0.0, 0.0, max(0.3, 1.0 / scale), LINE)
    gw = float(view["goal_width"])
    for side in (-1, 1):
        goal_line = side * hl
        c.outline(-(gw / 2 + 16.5), gw / 2 + 16.5, goal_line, goal_line - side * 16.5, LINE, lw)  # penalty area
        c.outline(-(gw / 2 + 5.5), gw / 2 + 5.5, goal_line, goal_line - side * 5.5, LINE, lw)  # goal area
        c.rect(-gw / 2, gw / 2, goal_line, goal_line + side * 2.0, (200, 200, 200))  # the goal's net
        c.outline(-gw / 2, gw / 2, goal_line, goal_line + side * 2.0, LINE, lw * 1.5)

    players = np.asarray(view["players"], np.float64)
    parked = np.asarray(view.get("parked", np.zeros(players.shape[:2], bool)))
    holder = view.get("holder")
    for team in range(players.shape[0]):
        for p in range(players.shape[1]):
            if parked[team, p]:  # a drill's unused players, off the pitch
                continue
            x, y = players[team, p, 0], players[team, p, 1]
            if holder is not None and tuple(holder) == (team, p):
                c.disc(x, y, 1.6, HOLDER_RING)
            c.disc(x, y, 1.1, TEAM_COLOURS[team % 2])
    bx, by = float(view["ball"][0]), float(view["ball"][1])
    c.disc(bx, by, 0.75, BALL_EDGE)
    c.disc(bx, by, 0.55, BALL)
    return c.image
