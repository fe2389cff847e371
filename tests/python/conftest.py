import pitchcraft
import pytest

SCENARIOS = pitchcraft.scenario_names()


@pytest.fixture(params=SCENARIOS)
def scenario(request):
    return request.param
