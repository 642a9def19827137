"""The built kivsetupapix.dll, from outside."""


def test_it_unloads_with_no_thread_left_and_loads_again(wine, build):
    result = wine.run(build.tests / "unload_probe.exe", wine.name(build.bin / "kivsetupapix.dll"))
    assert result.code == 0
    assert result.text.splitlines() == ['foreign=E0010002 {"products":[]} locks=1,0 loaded=0 threads=1'] * 2
