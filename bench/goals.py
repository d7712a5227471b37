"""Prints how the benchmark figures in a Google Benchmark JSON file stand against the goals."""
import json
import sys

BLOCK_NS = 480 / 48000 * 1e9  # one 480-sample block at 48 kHz
TICK_NS = 33 * 1e6  # one tick of the 30 Hz main timer

runs = json.load(open(sys.argv[1]))["benchmarks"]
mean = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "mean"}
# A benchmark of a single repetition has no aggregates: its one run stands for its mean.
for r in runs:
    if r.get("run_type") == "iteration" and r["run_name"] not in mean:
        mean[r["run_name"]] = r


def ns(name):
    r = mean.get(name)
    if r is None:
        return None
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[r["time_unit"]]
    return r["real_time"] * scale


def line(label, value, goal, ok):
    print(f"{label:<40} {value:>12}   goal {goal:<12} {'ok' if ok else 'MISSED'}")


print()
if ns("BM_EngineBlock_Empty") is not None:
    share = ns("BM_EngineBlock_Empty") / BLOCK_NS * 100
    line("empty engine block, share of 10 ms", f"{share:.4f} %", "< 0.1 %", share < 0.1)
if ns("BM_EngineBlock_Zam3") and ns("BM_DirectZam3"):
    ratio = ns("BM_EngineBlock_Zam3") / ns("BM_DirectZam3")
    line("engine with three effects / direct", f"{ratio:.3f}", "<= 1.05", ratio <= 1.05)
if ns("BM_StableOutputBlock") is not None:
    share = ns("BM_StableOutputBlock") / BLOCK_NS * 100
    line("stable output block, share of 10 ms", f"{share:.4f} %", "< 0.2 %", share < 0.2)
snr = mean.get("BM_StableResamplerSnr")
if snr is not None:
    for key, goal in (("snr_db", 110.0), ("snr4k_db", 65.0)):
        if key in snr:
            line(f"stable resampler {key}", f"{snr[key]:.1f} dB", f">= {goal:.0f} dB", snr[key] >= goal)
tick = next((ns(name) for name in mean if name.startswith("BM_MainTimerTick")), None)
if tick is not None:
    share = tick / TICK_NS * 100
    line("main timer tick with its painting", f"{tick / 1e6:.3f} ms", "<= 1 ms", tick <= 1e6)
    line("main timer tick, share of 33 ms", f"{share:.2f} %", "<= 3 %", share <= 3.0)
# The program's own CPU, the three effects' cost (called directly) counted apart.
cpu = next((r for name, r in mean.items() if name.startswith("BM_ProgramCpu")), None)
if cpu is not None and "effectsPercent" in cpu:
    effects = cpu["effectsPercent"]
    for key, label, goal in (("dashboardPercent", "dashboard", 5.0),
                             ("closedPercent", "window closed", 2.0)):
        own = cpu[key] - effects
        line(f"program CPU, {label} (no effects)", f"{own:.2f} %", f"<= {goal:.0f} %", own <= goal)
    # No goal: what a program that runs nothing but the framework's timers and the devices'
    # pacing costs on this machine, the least the figures above can be.
    if "idlePercent" in cpu:
        print(f"{'idle program (the least of the above)':<40} {cpu['idlePercent']:>10.2f} %")
# The scan benchmarks run a fixed number of iterations, which their run names carry.
scan = {name.split("/")[0]: ns(name) for name in mean if name.startswith("BM_Scan")}
if scan.get("BM_ScanDialogZam") and scan.get("BM_ScanFrameworkZam"):
    FIRST_WAIT_NS = 50e6  # the dialog's first step waits 50 ms
    limit = 1.2 * scan["BM_ScanFrameworkZam"] + FIRST_WAIT_NS
    dialog = scan["BM_ScanDialogZam"]
    line("scan dialog on zam-plugins", f"{dialog / 1e6:.1f} ms",
         f"<= {limit / 1e6:.1f} ms", dialog <= limit)
# The start runs a fixed number of iterations on manual time, which its run name carries.
start = next((ns(name) for name in mean if name.startswith("BM_StartToFirstBlock")), None)
if start is not None:
    line("start to first processed block", f"{start / 1e6:.0f} ms", "< 1500 ms", start < 1.5e9)
# The real-time run is a single long iteration, which its run name carries.
stable = next((mean[name] for name in mean if name.startswith("BM_StableRealTime")), None)
if stable is not None and "underruns" in stable:
    line("stable mode in real time: underruns", f"{stable['underruns']:.0f}", "0", stable["underruns"] == 0)
    line("stable mode in real time: overflows", f"{stable['overflows']:.0f}", "0", stable["overflows"] == 0)
    share = stable["limitShare"] * 100
    line("stable mode in real time: at the limit", f"{share:.2f} %", "< 1 %", share < 1.0)
