from pitchcraft import _core
