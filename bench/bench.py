#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed, memory and quality benchmark of kestrane-resize against vipsthumbnail and ImageMagick 6.

Standard library only. Images are made and scored by the small C++ helper kestrane-bench.cpp (built
here on first use against libvips). Run it through bench/run.sh; bench/README.md says what each
column means.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

BENCH = Path(__file__).resolve().parent
ROOT = BENCH.parent
DATA = BENCH / "data"
OUT = BENCH / "out"
TESTDATA = Path(os.environ.get("KESTRANE_TESTDATA", "/work/shared/testdata"))

# Bump when the generated images change, so old data and cached references are rebuilt.
GEN_VERSION = 1

# The source photos, alpha shapes and grain live in kestrane-bench.cpp.

SUITES = {
    "jpeg": {
        "files": 16,
        "box": 1920,
        "ext": "jpg",
        "depth": 8,
        "alpha": False,
        "what": "camera JPEG 6000x4000 q92 with EXIF -> fit 1920x1920, JPEG q80",
    },
    "png": {
        "files": 8,
        "box": 1024,
        "ext": "png",
        "depth": 8,
        "alpha": True,
        "what": "PNG RGBA 5000x4000 -> fit 1024x1024, PNG",
    },
    "tiff": {
        "files": 8,
        "box": 1920,
        "ext": "tif",
        "depth": 16,
        "alpha": False,
        "what": "TIFF RGB 16-bit 4000x3000 uncompressed -> fit 1920x1920, TIFF",
    },
}

TOOLS = ["kestrane-resize", "vipsthumbnail", "mogrify"]
OURS = "kestrane-resize"


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def run(cmd, **kw):
    """Runs a helper command; a failure stops the benchmark with the command's own message."""
    p = subprocess.run([str(c) for c in cmd], capture_output=True, text=True, **kw)
    if p.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, cmd))} failed:\n{p.stderr.strip()}")
    return p.stdout


# ---------------------------------------------------------------- helper, data, PSNR

HELPER_SRC = BENCH / "kestrane-bench.cpp"
HELPER = Path(os.environ.get("KESTRANE_BENCH_HELPER", OUT / "bin" / "kestrane-bench"))


def build_helper():
    """Compiles the C++ helper (image generation and PSNR) when missing or older than its source."""
    if "KESTRANE_BENCH_HELPER" in os.environ:
        return
    if HELPER.exists() and HELPER.stat().st_mtime >= HELPER_SRC.stat().st_mtime:
        return
    HELPER.parent.mkdir(parents=True, exist_ok=True)
    log("bench: compiling kestrane-bench helper")
    flags = run(["pkg-config", "--cflags", "--libs", "vips-cpp"]).split()
    cxx = os.environ.get("CXX", "c++")
    part = HELPER.with_suffix(".part")
    run([cxx, "-std=c++20", "-O2", "-Wall", "-Wextra", "-Wpedantic", HELPER_SRC, *flags, "-o", part])
    part.rename(HELPER)


def ensure_data(suite, count):
    """Makes the first count files of a suite in bench/data/<suite>/src (once; deterministic)."""
    folder = DATA / suite
    stamp = folder / "VERSION"
    if folder.exists() and (not stamp.exists() or stamp.read_text().strip() != str(GEN_VERSION)):
        log(f"[{suite}] generator changed: rebuilding bench/data/{suite}")
        shutil.rmtree(folder)
    (folder / "src").mkdir(parents=True, exist_ok=True)
    stamp.write_text(f"{GEN_VERSION}\n")
    ext = SUITES[suite]["ext"]
    files = []
    for i in range(count):
        dest = folder / "src" / f"{suite}-{i:03d}.{ext}"
        if not dest.exists():
            t = time.perf_counter()
            part = dest.with_name(f"part-{dest.name}")
            run([HELPER, "gen", suite, i, TESTDATA, part])
            part.rename(dest)
            log(f"[{suite}] made {dest.name} ({dest.stat().st_size / 1e6:.1f} MB, {time.perf_counter() - t:.1f} s)")
        files.append(dest)
    return files


def score(suite, pairs):
    """PSNR of each (source, output) pair against the cached reference at the output's size.

    Returns a list of (psnr, width, height, description) or (None, error message).
    """
    if not pairs:
        return []
    args = [x for pair in pairs for x in pair]
    lines = run([HELPER, "psnr", suite, DATA / suite / "ref", *args]).splitlines()
    results = []
    for (src, out), line in zip(pairs, lines):
        parts = line.split()
        if parts[0] == "error":
            results.append((None, line[6:]))
        else:
            results.append((float(parts[0]), int(parts[1]), int(parts[2]), f"{out.suffix.lstrip('.')} {parts[3]}x{parts[4]}"))
    return results


# ---------------------------------------------------------------- tools


def find_ours():
    """Returns (path or None, message)."""
    env = os.environ.get("KESTRANE_RESIZE")
    candidates = [Path(env)] if env else [ROOT / "build-bench/bin/kestrane-resize", ROOT / "build/bin/kestrane-resize"]
    for c in candidates:
        if c.is_file() and os.access(c, os.X_OK):
            cache = c.parent.parent / "CMakeCache.txt"
            kind = ""
            if cache.exists():
                for line in cache.read_text(errors="replace").splitlines():
                    if line.startswith("CMAKE_BUILD_TYPE:"):
                        kind = line.split("=", 1)[1] or "(none)"
            note = f"{c}" + (f" [{kind} build]" if kind else "")
            if kind and kind not in ("Release", "RelWithDebInfo"):
                note += " WARNING: not a Release build, times are not representative"
            return c, note
    where = env if env else " or ".join(str(c) for c in candidates)
    return None, f"kestrane-resize not found ({where}); skipping our tool. Build it or set KESTRANE_RESIZE."


def tool_command(tool, suite, files, outdir, ours):
    cfg = SUITES[suite]
    box = cfg["box"]
    if tool == OURS:
        extra = os.environ.get("KESTRANE_ARGS", "").split()
        cmd = [ours, "--scale", "fit", "--width", box, "--height", box]
        if suite == "jpeg":
            cmd += ["--quality", 80]
        return cmd + extra + ["-o", outdir, *files]
    if tool == "vipsthumbnail":
        target = f"{outdir}/%s.{cfg['ext']}" + ("[Q=80]" if suite == "jpeg" else "")
        return ["vipsthumbnail", "-s", f"{box}x{box}", "-o", target, *files]
    if tool == "mogrify":
        cmd = ["mogrify", "-path", outdir, "-resize", f"{box}x{box}"]
        if suite == "jpeg":
            cmd += ["-quality", 80]
        return cmd + list(files)
    raise ValueError(tool)


def timed(cmd):
    """Runs cmd under /usr/bin/time. Returns dict(ok, wall, rss_kb, cpu, err)."""
    tfile = OUT / "time.txt"
    t = time.perf_counter()
    p = subprocess.run(
        ["/usr/bin/time", "-f", "%e %M %U %S", "-o", str(tfile), *[str(c) for c in cmd]],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE,
        text=True,
    )
    wall = time.perf_counter() - t
    fields = tfile.read_text().split("\n")
    last = [ln for ln in fields if ln.strip() and not ln.startswith("Command")][-1].split()
    return {
        "ok": p.returncode == 0,
        "rc": p.returncode,
        "wall": wall,
        "rss_kb": int(last[1]),
        "cpu": float(last[2]) + float(last[3]),
        "err": p.stderr.strip()[-2000:],
    }


def wait_quiet(limit):
    """Waits up to limit seconds for the 1-minute load average to fall to the core count.

    The bar is the core count, not lower: the previous tool's runs alone keep the average near 1.5.
    """
    cores = os.cpu_count() or 1
    deadline = time.time() + limit
    load = os.getloadavg()[0]
    while load > cores and time.time() < deadline:
        time.sleep(5)
        load = os.getloadavg()[0]
    if load > cores:
        log(f"bench: WARNING load average {load:.1f} on {cores} cores: other work is running, times will be high")
    return load


def bench_tool(tool, suite, files, ours, runs, wait):
    outdir = OUT / "work" / suite / tool
    load = wait_quiet(wait)
    # Warm up: page cache for the inputs, and the tool's own code and libraries on one file.
    for f in files:
        with open(f, "rb") as fh:
            while fh.read(1 << 24):
                pass
    shutil.rmtree(outdir, ignore_errors=True)
    outdir.mkdir(parents=True)
    timed(tool_command(tool, suite, files[:1], outdir, ours))
    results = []
    for r in range(runs):
        shutil.rmtree(outdir, ignore_errors=True)
        outdir.mkdir(parents=True)
        res = timed(tool_command(tool, suite, files, outdir, ours))
        results.append(res)
        log(f"[{suite}] {tool} run {r + 1}/{runs}: {res['wall']:.2f} s, {res['rss_kb'] / 1024:.0f} MiB" + ("" if res["ok"] else f", exit {res['rc']}"))
        if not res["ok"]:
            log(res["err"])
            break
    outputs = {p.stem: p for p in outdir.iterdir() if p.is_file()}
    return results, outputs, load


def measure_suite(suite, count, runs, ours, wait):
    cfg = SUITES[suite]
    files = ensure_data(suite, count)
    row = {}
    for tool in TOOLS:
        if tool == OURS and ours is None:
            continue
        results, outputs, load = bench_tool(tool, suite, files, ours, runs, wait)
        ok = [r for r in results if r["ok"]]
        entry = {
            "runs": results,
            "load_before": load,
            "ok": len(ok) == runs,
            "command": " ".join(map(str, tool_command(tool, suite, ["FILES..."], "OUT", ours))),
        }
        if ok:
            best = min(ok, key=lambda r: r["wall"])
            entry.update(
                wall=best["wall"],
                wall_median=statistics.median(r["wall"] for r in ok),
                cpu=best["cpu"],
                rss_mib=max(r["rss_kb"] for r in ok) / 1024,
            )
        scores, missing, formats, sizes, per_file = [], [], set(), set(), {}
        pairs = [(f, outputs[f.stem]) for f in files if f.stem in outputs]
        missing = [f.name for f in files if f.stem not in outputs]
        for (f, out), r in zip(pairs, score(suite, pairs)):
            if r[0] is None:
                log(f"[{suite}] {tool}: PSNR failed for {out.name}: {r[1]}")
                missing.append(f.name)
                continue
            scores.append(r[0])
            per_file[f.name] = {"psnr": r[0], "width": r[1], "height": r[2]}
            sizes.add(f"{r[1]}x{r[2]}")
            formats.add(r[3])
        entry.update(
            psnr=statistics.mean(scores) if scores else None,
            psnr_min=min(scores) if scores else None,
            per_file=per_file,
            missing=missing,
            formats=sorted(formats),
            sizes=sorted(sizes),
        )
        if missing:
            log(f"[{suite}] {tool}: no usable output for {len(missing)} file(s): {', '.join(missing[:4])}")
        row[tool] = entry
    result = {"suite": suite, "what": cfg["what"], "files": len(files), "runs": runs, "tools": row}
    if suite == "jpeg":
        result["ceiling"] = jpeg_ceiling(files, row)
    return result


def jpeg_ceiling(files, row):
    """Mean PSNR of the reference itself saved at q80: what the q80 encode alone costs."""
    sizes = next((e["per_file"] for e in row.values() if e["per_file"]), {})
    args = []
    for f in files:
        if f.name in sizes:
            args += [f, sizes[f.name]["width"], sizes[f.name]["height"]]
    if not args:
        return None
    values = [float(x) for x in run([HELPER, "ceiling", "jpeg", DATA / "jpeg" / "ref", 80, *args]).split()]
    return statistics.mean(values)


# ---------------------------------------------------------------- reporting


def ratio(a, b):
    return a / b if a is not None and b else None


def fmt(v, spec, suffix=""):
    return "n/a" if v is None else f"{v:{spec}}{suffix}"


def print_suite(res, ours_note):
    n = res["files"]
    tools = res["tools"]
    print(f"\n== {res['suite']}: {n} files, {res['what']} (time: best of {res['runs']})")
    hdr = f"{'tool':<16} {'total s':>8} {'per file ms':>12} {'CPU s':>7} {'peak RSS MiB':>13} {'PSNR dB':>8} {'min dB':>7}  output"
    print(hdr)
    print("-" * len(hdr))
    for tool in TOOLS:
        e = tools.get(tool)
        if e is None:
            print(f"{tool:<16} skipped: binary not found (see the line at the top)")
            continue
        wall = e.get("wall")
        print(
            f"{tool:<16} {fmt(wall, '8.2f')} {fmt(wall and wall * 1000 / n, '12.0f')} {fmt(e.get('cpu'), '7.2f')}"
            f" {fmt(e.get('rss_mib'), '13.0f')} {fmt(e['psnr'], '8.2f')} {fmt(e['psnr_min'], '7.2f')}"
            f"  {', '.join(e['formats'])} {'/'.join(e['sizes'][:2])}"
            + ("" if e["ok"] else "  FAILED")
            + (f"  missing {len(e['missing'])}" if e["missing"] else "")
        )
    if res.get("ceiling") is not None:
        print(f"q80 ceiling: {res['ceiling']:.2f} dB (the reference itself saved at q80 by libvips: no resizer scores above about this)")
    cores = os.cpu_count() or 1
    busy = [f"{t} {e['load_before']:.1f}" for t, e in tools.items() if e.get("load_before", 0) > cores]
    if busy:
        print(f"WARNING: machine busy before timing (load average: {', '.join(busy)}); times are inflated")
    o, v, m = tools.get(OURS), tools.get("vipsthumbnail"), tools.get("mogrify")
    if o and v:
        dp = None if o["psnr"] is None or v["psnr"] is None else o["psnr"] - v["psnr"]
        print(
            f"ours / vipsthumbnail: time x{fmt(ratio(o.get('wall'), v.get('wall')), '.2f')}, "
            f"RSS x{fmt(ratio(o.get('rss_mib'), v.get('rss_mib')), '.2f')}, PSNR {fmt(dp, '+.2f', ' dB')}"
        )
    if o and m:
        print(
            f"mogrify / ours:       time x{fmt(ratio(m.get('wall'), o.get('wall')), '.2f')}, "
            f"RSS x{fmt(ratio(m.get('rss_mib'), o.get('rss_mib')), '.2f')}"
        )
    if v and m:
        print(f"mogrify / vipsthumbnail: time x{fmt(ratio(m.get('wall'), v.get('wall')), '.2f')} (peers only)")


def markdown(results):
    lines = [
        "| Suite | Tool | Time per file | Peak memory | PSNR | Time vs ours | Memory vs ours |",
        "| --- | --- | ---: | ---: | ---: | ---: | ---: |",
    ]
    for res in results:
        n = res["files"]
        o = res["tools"].get(OURS)
        label = f"{res['suite']} ({n} files)"
        for tool in TOOLS:
            e = res["tools"].get(tool)
            if e is None:
                continue
            wall = e.get("wall")
            tr = ratio(wall, o.get("wall")) if o else None
            mr = ratio(e.get("rss_mib"), o.get("rss_mib")) if o else None
            lines.append(
                f"| {label} | {tool} | {fmt(wall and wall * 1000 / n, '.0f', ' ms')} | {fmt(e.get('rss_mib'), '.0f', ' MiB')}"
                f" | {fmt(e['psnr'], '.2f', ' dB')} | {fmt(tr, '.2f', 'x')} | {fmt(mr, '.2f', 'x')} |"
            )
    lines.append("")
    for res in results:
        if res.get("ceiling") is not None:
            lines.append(
                f"JPEG: the reference itself saved at q80 scores {res['ceiling']:.2f} dB; the q80 encode, "
                "not the resize, sets the ceiling there."
            )
            lines.append("")
    cores = os.cpu_count() or 1
    loads = [e.get("load_before", 0) for res in results for e in res["tools"].values()]
    if loads and max(loads) > cores:
        lines.append(
            f"Measured while the machine was busy (load average up to {max(loads):.1f} on {cores} cores): "
            "times are high for every tool; compare the ratios."
        )
        lines.append("")
    lines.append(
        f"Time per file: best of {results[0]['runs'] if results else 3} runs of one process over the batch, "
        f"divided by the file count, {cores} cores. "
        "Peak memory: maximum resident set of that process. PSNR: against a float Lanczos 3 resize of the "
        "decoded source (alpha: premultiplied RGB). \"vs ours\": the tool's figure divided by ours (above 1: ours is faster or smaller)."
    )
    return "\n".join(lines)


def report(results, versions):
    ours_note = versions["ours"]
    print(f"\nkestrane-resize: {ours_note}\n{versions['vips']}; {versions['imagemagick']}; {versions['nproc']} cores")
    for res in results:
        print_suite(res, ours_note)
    md = markdown(results)
    (OUT / "summary.md").write_text(md + "\n")
    print("\nMarkdown (also in bench/out/summary.md):\n")
    print(md)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--suite", choices=["jpeg", "png", "tiff", "all"], default="all")
    ap.add_argument("--files", type=int, help="files per suite (default: jpeg 16, png 8, tiff 8)")
    ap.add_argument("--runs", type=int, default=int(os.environ.get("BENCH_RUNS", "3")))
    ap.add_argument("--wait-idle", type=float, default=float(os.environ.get("BENCH_WAIT_IDLE", "0")), metavar="S",
                    help="before each tool, wait up to S seconds for the machine to be quiet")
    ap.add_argument("--report", action="store_true", help="only print the tables from bench/out/results-*.json")
    ap.add_argument("--generate-only", action="store_true", help="only make the input images")
    args = ap.parse_args()
    if args.files is not None and not 1 <= args.files <= 999:
        ap.error("--files must be 1..999")
    if args.runs < 1:
        ap.error("--runs must be at least 1")
    for prog in ("vips", "vipsheader", "vipsthumbnail", "mogrify", "/usr/bin/time"):
        if shutil.which(prog) is None:
            sys.exit(f"bench: {prog} is missing (apt-get install libvips-tools imagemagick time)")
    suites = list(SUITES) if args.suite == "all" else [args.suite]
    OUT.mkdir(parents=True, exist_ok=True)
    build_helper()
    if args.generate_only:
        for s in suites:
            ensure_data(s, args.files or SUITES[s]["files"])
        return 0
    if args.report:
        saved = [json.loads((OUT / f"results-{s}.json").read_text()) for s in suites if (OUT / f"results-{s}.json").exists()]
        if not saved:
            sys.exit("bench: no saved results in bench/out/")
        report(saved, saved[0]["versions"])
        return 0
    ours, ours_note = find_ours()
    log(f"ours: {ours_note}")
    versions = {
        "vips": run(["vips", "--version"]).strip(),
        "imagemagick": run(["mogrify", "-version"]).splitlines()[0],
        "ours": ours_note,
        "nproc": os.cpu_count(),
        "VIPS_CONCURRENCY": os.environ.get("VIPS_CONCURRENCY"),
    }
    started = time.time()
    results = []
    for s in suites:
        res = measure_suite(s, args.files or SUITES[s]["files"], args.runs, ours, args.wait_idle)
        results.append(res)
        (OUT / f"results-{s}.json").write_text(json.dumps({"versions": versions, **res}, indent=1))
    report(results, versions)
    log(f"\nbench: done in {time.time() - started:.0f} s; raw results in bench/out/results-*.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
