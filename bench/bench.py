#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed, memory and quality benchmark of kestrane-resize against vipsthumbnail and ImageMagick 6.

Standard library only. Images are made and scored by the small C++ helper kestrane-bench.cpp (built
here on first use against libvips and libjpeg). Run it through bench/run.sh; bench/README.md says
what each column means.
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
TESTDATA = Path(os.environ.get("KESTRANE_TESTDATA", ROOT / "tests" / "data"))

# Bump when the generated images change, so old data and cached references are rebuilt.
GEN_VERSION = 1

OURS = "kestrane-resize"
VT = "vipsthumbnail"
IM = "mogrify"
# Extra rows: the 16-bit like-for-like peer of the tiff suite, and our two single-file-at-a-time
# forms of the small suite (the difference between them is what a worker process costs).
VRESIZE = "vips resize"
OURS_J1 = "kestrane-resize --jobs 1"
LOOP = "kestrane-engine-loop"
TOOL_ORDER = [OURS, VT, VRESIZE, IM, OURS_J1, LOOP]


def job_fit(box):
    return {"job": f"into {box}", "box": box}


JOB_HALF = {"job": "to 50 %", "percent": 50}

# A case is one kind of input (kind: the generator's name for it) and one job. The source photos,
# grain and alpha shapes live in kestrane-bench.cpp.
JPEG_OUT = {"out": "jpg", "quality": 80}


def subsampling_suite(sub):
    cases = []
    for size, (w, h) in (("24", (6000, 4000)), ("12", (4000, 3000))):
        for job in (job_fit(1920), JOB_HALF):
            cases.append({
                "kind": f"{sub}-{size}",
                "label": f"{sub[0]}:{sub[1]}:{sub[2]} {int(size)} MP ({w}x{h}) {job['job']}",
                "ext": "jpg",
                "long": w,
                "psnr": f"{sub}-{size}",
                "ceiling": True,
                **JPEG_OUT,
                **job,
            })
    return {
        "files": 8,
        "runs": 2,
        "what": f"camera and phone JPEG q92 at {sub[0]}:{sub[1]}:{sub[2]} with EXIF -> JPEG q80",
        "cases": cases,
    }


SUITES = {
    "jpeg420": subsampling_suite("420"),
    "jpeg422": subsampling_suite("422"),
    "jpeg444": subsampling_suite("444"),
    "small": {
        "files": 2000,
        "runs": 1,
        "what": "1224x816 JPEG q92 (every third portrait) -> fit 320x320, JPEG q80",
        "cases": [{"kind": "small", "label": "1 MP JPEG into 320", "ext": "jpg", "long": 1224, "psnr": "jpeg",
                   "score_every": 10, "overhead": True, **JPEG_OUT, **job_fit(320)}],
    },
    "png": {
        "files": 8,
        "runs": 2,
        "what": "PNG RGBA 5000x4000 -> fit 1024x1024, PNG",
        "cases": [{"kind": "png", "label": "RGBA 5000x4000 into 1024", "ext": "png", "long": 5000, "psnr": "png",
                   "out": "png", **job_fit(1024)}],
    },
    "tiff": {
        "files": 8,
        "runs": 2,
        "what": "TIFF RGB 16-bit 4000x3000 uncompressed -> fit 1920x1920, TIFF LZW",
        "cases": [{"kind": "tiff", "label": "16-bit RGB 4000x3000 into 1920", "ext": "tif", "long": 4000,
                   "psnr": "tiff", "out": "tif", "lzw": True, "peers16": True, **job_fit(1920)}],
    },
    "webp": {
        "files": 8,
        "runs": 2,
        "what": "lossy WebP q90 4000x3000 -> fit 1920x1920, WebP q80",
        "cases": [{"kind": "webp", "label": "WebP 4000x3000 into 1920", "ext": "webp", "long": 4000, "psnr": "webp",
                   "out": "webp", "quality": 80, **job_fit(1920)}],
    },
    "heic": {
        "files": 4,
        "runs": 2,
        "what": "HEIC (HEVC q90) 4000x3000 -> fit 1920x1920, JPEG q80 (ours writes HEIC sources as JPEG)",
        "cases": [{"kind": "heic", "label": "HEIC 4000x3000 into 1920", "ext": "heic", "long": 4000, "psnr": "heic",
                   **JPEG_OUT, **job_fit(1920)}],
    },
    "cmyk": {
        "files": 8,
        "runs": 2,
        "what": "CMYK JPEG q92 6000x4000 with a CMYK profile -> fit 1920x1920, JPEG q80 (scored in sRGB)",
        "cases": [{"kind": "cmyk", "label": "CMYK JPEG 6000x4000 into 1920", "ext": "jpg", "long": 6000, "psnr": "cmyk",
                   **JPEG_OUT, **job_fit(1920)}],
    },
    "dng": {
        "files": 8,
        "runs": 2,
        "what": "camera raw DNG 1734x1156 (14-bit Bayer) -> fit 1024x1024, JPEG q80 (no PSNR)",
        "cases": [{"kind": "dng", "label": "DNG 1734x1156 into 1024", "ext": "dng", "long": 1734, "psnr": None,
                   **JPEG_OUT, **job_fit(1024)}],
    },
    "large": {
        "files": 1,
        "runs": 1,
        "what": "one 100 MP JPEG and one 400 MP PNG -> fit 1920x1920 (time and memory, no PSNR)",
        "cases": [
            {"kind": "large-jpeg", "label": "100 MP JPEG 12240x8160 4:2:0 into 1920", "ext": "jpg", "long": 12240,
             "psnr": None, **JPEG_OUT, **job_fit(1920)},
            {"kind": "large-png", "label": "400 MP PNG 20000x20000 into 1920", "ext": "png", "long": 20000,
             "psnr": None, "out": "png", **job_fit(1920)},
        ],
    },
    # The first suite: 4:2:0 camera JPEGs into 1920, 16 files. jpeg420 covers it, so it is not in "all".
    "jpeg": {
        "files": 16,
        "runs": 3,
        "what": "camera JPEG 6000x4000 q92 with EXIF -> fit 1920x1920, JPEG q80",
        "cases": [{"kind": "jpeg", "label": "4:2:0 6000x4000 into 1920", "ext": "jpg", "long": 6000, "psnr": "jpeg",
                   "ceiling": True, **JPEG_OUT, **job_fit(1920)}],
    },
}
ALL = ["jpeg420", "jpeg422", "jpeg444", "small", "png", "tiff", "webp", "heic", "cmyk", "dng", "large"]
QUICK_FILES = {"small": 40, "large": 1}
QUICK_FILES_DEFAULT = 2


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
    flags = run(["pkg-config", "--cflags", "--libs", "vips-cpp", "libjpeg"]).split()
    cxx = os.environ.get("CXX", "c++")
    part = HELPER.with_suffix(".part")
    run([cxx, "-std=c++20", "-O2", "-Wall", "-Wextra", "-Wpedantic", HELPER_SRC, *flags, "-o", part])
    part.rename(HELPER)


def kind_folder(kind):
    """bench/data/<kind>, emptied when the generator changed since it was made."""
    folder = DATA / kind
    stamp = folder / "VERSION"
    if folder.exists() and (not stamp.exists() or stamp.read_text().strip() != str(GEN_VERSION)):
        log(f"[{kind}] generator changed: rebuilding bench/data/{kind}")
        shutil.rmtree(folder)
    (folder / "src").mkdir(parents=True, exist_ok=True)
    stamp.write_text(f"{GEN_VERSION}\n")
    return folder / "src"


def ensure_data(case, count):
    """Makes the first count files of a case's kind in bench/data/<kind>/src (once; deterministic)."""
    kind, ext = case["kind"], case["ext"]
    src = kind_folder(kind)
    if kind == "small":
        names = [src / f"small-{i:04d}.jpg" for i in range(count)]
        if not all(n.exists() for n in names):
            t = time.perf_counter()
            log(f"[small] making {count} files")
            run([HELPER, "gensmall", TESTDATA, src, count])
            log(f"[small] made {count} files in {time.perf_counter() - t:.0f} s")
        return names
    files = []
    for i in range(count):
        dest = src / f"{kind}-{i:03d}.{ext}"
        if not dest.exists():
            t = time.perf_counter()
            part = dest.with_name(f"part-{dest.name}")
            if kind == "dng":
                shutil.copyfile(TESTDATA / "raw" / "bayer-14bit.dng", part)
            else:
                if kind == "heic" and i == 0:
                    log("[heic] HEVC encoding is slow: about 40 s a file, once")
                run([HELPER, "gen", kind, i, TESTDATA, part])
            part.rename(dest)
            log(f"[{kind}] made {dest.name} ({dest.stat().st_size / 1e6:.1f} MB, {time.perf_counter() - t:.1f} s)")
        files.append(dest)
    return files


def score(case, pairs):
    """PSNR of each (source, output) pair against the cached reference at the output's size.

    Returns a list of (psnr, width, height, description) or (None, error message).
    """
    if not pairs:
        return []
    kind = case["psnr"]
    args = [x for pair in pairs for x in pair]
    lines = run([HELPER, "psnr", kind, DATA / case["kind"] / "ref", *args]).splitlines()
    results = []
    for (src, out), line in zip(pairs, lines):
        parts = line.split()
        if parts[0] == "error":
            results.append((None, line[6:]))
        else:
            results.append((float(parts[0]), int(parts[1]), int(parts[2]), f"{out.suffix.lstrip('.')} {parts[3]}x{parts[4]}"))
    return results


# ---------------------------------------------------------------- tools


def find_binary(env_name, candidates, label):
    """Returns (path or None, message)."""
    env = os.environ.get(env_name)
    paths = [Path(env)] if env else [ROOT / c for c in candidates]
    for c in paths:
        if c.is_file() and os.access(c, os.X_OK):
            kind = ""
            for cache in (c.parent.parent / "CMakeCache.txt", c.parent / "CMakeCache.txt"):
                if cache.exists():
                    for line in cache.read_text(errors="replace").splitlines():
                        if line.startswith("CMAKE_BUILD_TYPE:"):
                            kind = line.split("=", 1)[1] or "(none)"
                    break
            note = f"{c}" + (f" [{kind} build]" if kind else "")
            if kind and kind not in ("Release", "RelWithDebInfo"):
                note += " WARNING: not a Release build, times are not representative"
            return c, note
    where = env if env else " or ".join(str(c) for c in paths)
    return None, f"{label} not found ({where}); skipping it. Build it or set {env_name}."


def find_ours():
    return find_binary("KESTRANE_RESIZE", ["build-bench/bin/kestrane-resize", "build/bin/kestrane-resize"], OURS)


def find_loop():
    return find_binary("KESTRANE_ENGINE_LOOP", ["build-bench/bench/kestrane-engine-loop", "build/bench/kestrane-engine-loop"], LOOP)


def peer_box(case):
    """The square box a pixel-size tool is given: the fit box, or half the long side for 50 %."""
    return case["box"] if "box" in case else case["long"] * case["percent"] // 100


def tool_commands(tool, case, files, outdir, bins, split=1):
    """The command lines of one tool over files (split into that many processes run at once)."""
    files = [str(f) for f in files]
    quality = case.get("quality")
    if tool in (OURS, OURS_J1):
        extra = os.environ.get("KESTRANE_ARGS", "").split()
        if "box" in case:
            size = ["--width", case["box"], "--height", case["box"]]
        else:
            size = ["--width", case["percent"], "--height", case["percent"], "--unit", "percent"]
        cmd = [bins[OURS], "--scale", "fit", *size]
        if quality:
            cmd += ["--quality", quality]
        if tool == OURS_J1:
            cmd += ["--jobs", 1]
        return [cmd + extra + ["-o", outdir, *files]]
    if tool == LOOP:
        return [[bins[LOOP], case["box"], case["box"], quality or 80, outdir, *files]]
    if tool == VT:
        box = peer_box(case)
        opts = []
        if quality:
            opts.append(f"Q={quality}")
        if case.get("lzw"):
            opts.append("compression=lzw")
        target = f"{outdir}/%s.{case['out']}" + (f"[{','.join(opts)}]" if opts else "")
        half = (len(files) + split - 1) // split
        return [["vipsthumbnail", "-s", f"{box}x{box}", "-o", target, *files[i:i + half]]
                for i in range(0, len(files), half)]
    if tool == VRESIZE:
        # vips thumbnail always writes 8-bit; vips resize keeps 16 bits. One process a file.
        scale = peer_box(case) / case["long"]
        script = ('out=$1 scale=$2; shift 2; for f; do b=${f##*/}; '
                  'vips resize "$f" "$out/${b%.*}.tif[compression=lzw]" "$scale" --kernel lanczos3 || exit 1; done')
        return [["sh", "-c", script, "sh", outdir, f"{scale:.10f}", *files]]
    if tool == IM:
        size = f"{case['box']}x{case['box']}" if "box" in case else f"{case['percent']}%"
        cmd = ["mogrify", "-path", outdir, "-resize", size]
        if quality:
            cmd += ["-quality", quality]
        if case["out"] != case["ext"]:
            cmd += ["-format", case["out"]]
        if case.get("lzw"):
            cmd += ["-compress", "LZW"]
        return [cmd + files]
    raise ValueError(tool)


def timed(cmds, env=None):
    """Runs the commands at once, each under /usr/bin/time.

    Returns dict(ok, rc, wall, rss_kb (largest process), cpu (sum of user + system), err).
    """
    procs = []
    start = time.perf_counter()
    for i, cmd in enumerate(cmds):
        tfile = OUT / f"time-{i}.txt"
        p = subprocess.Popen(
            ["/usr/bin/time", "-f", "%e %M %U %S", "-o", str(tfile), *[str(c) for c in cmd]],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
            env=env,
        )
        procs.append((p, tfile))
    errs, rcs, rss, cpu = [], [], 0, 0.0
    for p, tfile in procs:
        _, err = p.communicate()
        errs.append(err.strip())
        rcs.append(p.returncode)
        lines = [ln for ln in tfile.read_text().split("\n") if ln.strip() and not ln.startswith("Command")]
        last = lines[-1].split() if lines else ["0", "0", "0", "0"]
        rss = max(rss, int(last[1]))
        cpu += float(last[2]) + float(last[3])
    wall = time.perf_counter() - start
    bad = [rc for rc in rcs if rc != 0]
    return {
        "ok": not bad,
        "rc": bad[0] if bad else 0,
        "wall": wall,
        "rss_kb": rss,
        "cpu": cpu,
        "err": "\n".join(e for e in errs if e)[-2000:],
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


def first_error(res):
    """The first line of a tool's complaint that is not a libvips or GLib warning."""
    lines = [ln.strip() for ln in res["err"].splitlines() if ln.strip()]
    useful = [ln for ln in lines if "WARNING" not in ln and not ln.startswith("(")]
    return (useful or lines or [f"exit {res['rc']} without a message"])[0][:160]


def fresh(outdir):
    shutil.rmtree(outdir, ignore_errors=True)
    outdir.mkdir(parents=True)


def bench_tool(tool, case, files, bins, runs, wait, tag, split=1):
    """Times one tool on a case. Returns (runs, outputs by stem, load before, cannot-read reason)."""
    outdir = OUT / "work" / tag / (tool.replace(" ", "-") + (f"-x{split}" if split > 1 else ""))
    load = wait_quiet(wait)
    # Warm up: page cache for the inputs, and the tool's own code and libraries on one file (once
    # per tool: the two-process form follows the one-process form). A tool that cannot convert that
    # file is taken not to read the format, and is not timed.
    for f in files:
        with open(f, "rb") as fh:
            while fh.read(1 << 24):
                pass
    if len(files) > 1 and split == 1:
        fresh(outdir)
        res = timed(tool_commands(tool, case, files[:1], outdir, bins))
        if not res["ok"] or not any(outdir.iterdir()):
            return [res], {}, load, first_error(res)
    results = []
    for r in range(runs):
        fresh(outdir)
        res = timed(tool_commands(tool, case, files, outdir, bins, split))
        results.append(res)
        label = tool + (f" ({split} processes)" if split > 1 else "")
        log(f"[{tag}] {label} run {r + 1}/{runs}: {res['wall']:.2f} s, {res['rss_kb'] / 1024:.0f} MiB"
            + ("" if res["ok"] else f", exit {res['rc']}: {first_error(res)}"))
        if not res["ok"]:
            break
    outputs = {p.stem: p for p in outdir.iterdir() if p.is_file()}
    if not outputs and not results[-1]["ok"]:
        return results, {}, load, first_error(results[-1])
    return results, outputs, load, None


def summarize(results):
    ok = [r for r in results if r["ok"]]
    if not ok:
        return {}
    best = min(ok, key=lambda r: r["wall"])
    return {
        "wall": best["wall"],
        "wall_median": statistics.median(r["wall"] for r in ok),
        "cpu": best["cpu"],
        "rss_mib": max(r["rss_kb"] for r in ok) / 1024,
    }


def score_outputs(case, files, outputs, tag, tool):
    """PSNR of a tool's outputs (every Nth file when the case says so)."""
    every = case.get("score_every", 1)
    scored = files[::every]
    scores, missing, formats, sizes, per_file = [], [], set(), set(), {}
    missing = [f.name for f in files if f.stem not in outputs]
    if case["psnr"]:
        pairs = [(f, outputs[f.stem]) for f in scored if f.stem in outputs]
        for (f, out), r in zip(pairs, score(case, pairs)):
            if r[0] is None:
                log(f"[{tag}] {tool}: PSNR failed for {out.name}: {r[1]}")
                missing.append(f.name)
                continue
            scores.append(r[0])
            per_file[f.name] = {"psnr": r[0], "width": r[1], "height": r[2]}
            sizes.add(f"{r[1]}x{r[2]}")
            formats.add(r[3])
    else:
        for f in scored[:4]:
            if f.stem in outputs:
                line = run(["vipsheader", outputs[f.stem]]).split(":", 1)[-1].strip()
                sizes.add(line.split()[0])
                formats.add(f"{outputs[f.stem].suffix.lstrip('.')} {line.split()[1]}")
    return {
        "psnr": statistics.mean(scores) if scores else None,
        "psnr_min": min(scores) if scores else None,
        "psnr_files": len(scores),
        "per_file": per_file,
        "missing": missing,
        "formats": sorted(formats),
        "sizes": sorted(sizes),
    }


def case_tools(case, bins):
    tools = [OURS, VT]
    if case.get("peers16"):
        tools.append(VRESIZE)
    tools.append(IM)
    if case.get("overhead"):
        tools += [OURS_J1, LOOP]
    return [t for t in tools if bins.get({OURS_J1: OURS}.get(t, t), True) is not None]


def measure_case(suite, case, count, runs, im_runs, bins, wait):
    files = ensure_data(case, count)
    tag = f"{suite}/{case['kind']}-{case['job']}" if len(SUITES[suite]["cases"]) > 1 else suite
    tag = tag.replace(" ", "").replace("%", "pct")
    row = {}
    for tool in case_tools(case, bins):
        # vipsthumbnail runs as one process over the batch, and as two processes each given half
        # of it at once; the faster of the two is its row.
        variants = {}
        for split in ([1, 2] if tool == VT and len(files) > 1 else [1]):
            n = im_runs if tool == IM else runs
            results, outputs, load, cannot = bench_tool(tool, case, files, bins, n, wait, tag, split)
            entry = {
                "runs": results,
                "load_before": load,
                "ok": cannot is None and all(r["ok"] for r in results) and len(results) == n,
                "cannot": cannot,
                "processes": split,
                "command": " ".join(map(str, tool_commands(tool, case, ["FILES..."], "OUT", bins)[0])),
                **summarize(results),
            }
            if cannot:
                log(f"[{tag}] {tool}: cannot read: {cannot}")
            variants[split] = (entry, outputs)
            if cannot:
                break
        timed_ok = [v for v in variants.values() if v[0].get("wall") is not None]
        entry, outputs = min(timed_ok, key=lambda v: v[0]["wall"]) if timed_ok else variants[1]
        if tool == VT:
            entry["variants"] = {str(k): v[0].get("wall") for k, v in variants.items()}
        entry.update(score_outputs(case, files, outputs, tag, tool))
        if entry["missing"] and not entry["cannot"]:
            log(f"[{tag}] {tool}: no usable output for {len(entry['missing'])} file(s): {', '.join(entry['missing'][:4])}")
        row[tool] = entry
    result = {"kind": case["kind"], "label": case["label"], "files": len(files), "runs": runs, "im_runs": im_runs,
              "tools": row}
    if case.get("ceiling"):
        result["ceiling"] = jpeg_ceiling(case, files, row)
    if case.get("overhead") and row.get(OURS_J1, {}).get("wall") and row.get(LOOP, {}).get("wall"):
        n = len(files)
        result["overhead_ms"] = (row[OURS_J1]["wall"] - row[LOOP]["wall"]) * 1000 / n
    return result


def jpeg_ceiling(case, files, row):
    """Mean PSNR of the reference itself saved at q80: what the q80 encode alone costs."""
    sizes = next((e["per_file"] for e in row.values() if e.get("per_file")), {})
    args = []
    for f in files:
        if f.name in sizes:
            args += [f, sizes[f.name]["width"], sizes[f.name]["height"]]
    if not args:
        return None
    values = [float(x) for x in run([HELPER, "ceiling", case["psnr"], DATA / case["kind"] / "ref", 80, *args]).split()]
    return statistics.mean(values)


# ---------------------------------------------------------------- reporting


def ratio(a, b):
    return a / b if a is not None and b else None


def fmt(v, spec, suffix=""):
    return "n/a" if v is None else f"{v:{spec}}{suffix}"


def versus(o, t):
    """Ours against tool t: (their time / ours, their peak / ours, our PSNR - theirs)."""
    if not o or not t:
        return None, None, None
    dp = None if o.get("psnr") is None or t.get("psnr") is None else o["psnr"] - t["psnr"]
    return ratio(t.get("wall"), o.get("wall")), ratio(t.get("rss_mib"), o.get("rss_mib")), dp


def tool_label(tool, e):
    if tool == VT and len(e.get("variants") or {}) > 1:
        return f"{VT} x{e['processes']}"
    return tool


def print_case(suite, res):
    n = res["files"]
    tools = res["tools"]
    print(f"\n== {suite}: {res['label']}: {n} files (time: best of {res['runs']}, mogrify {res['im_runs']})")
    hdr = (f"{'tool':<26} {'total s':>8} {'per file ms':>12} {'CPU s':>7} {'peak RSS MiB':>13} {'PSNR dB':>8}"
           f" {'min dB':>7}  output")
    print(hdr)
    print("-" * len(hdr))
    for tool in TOOL_ORDER:
        e = tools.get(tool)
        if e is None:
            continue
        if e.get("cannot"):
            print(f"{tool:<26} cannot read: {e['cannot']}")
            continue
        wall = e.get("wall")
        print(
            f"{tool_label(tool, e):<26} {fmt(wall, '8.2f')} {fmt(wall and wall * 1000 / n, '12.1f')} {fmt(e.get('cpu'), '7.2f')}"
            f" {fmt(e.get('rss_mib'), '13.0f')} {fmt(e['psnr'], '8.2f')} {fmt(e['psnr_min'], '7.2f')}"
            f"  {', '.join(e['formats'])} {'/'.join(e['sizes'][:2])}"
            + ("" if e["ok"] else "  FAILED")
            + (f"  missing {len(e['missing'])}" if e["missing"] else "")
        )
    v = tools.get(VT)
    if v and len(v.get("variants") or {}) > 1:
        parts = [f"{k} process{'es' if k != '1' else ''} {fmt(w, '.2f', ' s')}" for k, w in sorted(v["variants"].items())]
        print(f"vipsthumbnail: {', '.join(parts)}; best: {v['processes']}")
    if res.get("ceiling") is not None:
        print(f"q80 ceiling: {res['ceiling']:.2f} dB (the reference itself saved at q80 by libvips)")
    some = next((e for e in tools.values() if e.get("psnr_files")), None)
    if some and some["psnr_files"] < n:
        print(f"PSNR over {some['psnr_files']} of the {n} files")
    if res.get("overhead_ms") is not None:
        print(f"worker overhead: {res['overhead_ms']:.1f} ms a file (kestrane-resize --jobs 1 "
              f"{tools[OURS_J1]['wall'] * 1000 / n:.1f} ms a file, engine loop {tools[LOOP]['wall'] * 1000 / n:.1f} ms a file)")
    cores = os.cpu_count() or 1
    busy = [f"{t} {e['load_before']:.1f}" for t, e in tools.items() if e.get("load_before", 0) > cores]
    if busy:
        print(f"WARNING: machine busy before timing (load average: {', '.join(busy)}); times are inflated")
    o = tools.get(OURS)
    for peer in (VT, VRESIZE, IM):
        t = tools.get(peer)
        if not o or not t:
            continue
        if t.get("cannot"):
            print(f"ours vs {peer}: {peer} cannot read this input")
            continue
        sp, mem, dp = versus(o, t)
        print(f"ours vs {tool_label(peer, t)}: throughput x{fmt(sp, '.2f')}, peak memory: theirs/ours x{fmt(mem, '.2f')}, "
              f"PSNR {fmt(dp, '+.2f', ' dB')}")


def markdown(results):
    lines = [
        "| Suite | Case | Tool | Files | Time per file | CPU per file | Peak memory | PSNR | Throughput: ours x | Memory: theirs/ours | PSNR: ours − theirs |",
        "| --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |",
    ]
    for sres in results:
        for res in sres["cases"]:
            n = res["files"]
            o = res["tools"].get(OURS)
            for tool in TOOL_ORDER:
                e = res["tools"].get(tool)
                if e is None:
                    continue
                head = f"| {sres['suite']} | {res['label']} | {tool_label(tool, e)} | {n} |"
                if e.get("cannot"):
                    lines.append(f"{head} cannot read | | | | | | |")
                    continue
                wall = e.get("wall")
                sp, mem, dp = versus(o, e) if tool in (VT, VRESIZE, IM) else (None, None, None)
                lines.append(
                    f"{head} {fmt(wall and wall * 1000 / n, '.1f', ' ms')} {'|'} {fmt(e.get('cpu') and e['cpu'] * 1000 / n, '.1f', ' ms')}"
                    f" | {fmt(e.get('rss_mib'), '.0f', ' MiB')} | {fmt(e['psnr'], '.2f', ' dB')}"
                    f" | {fmt(sp, '.2f', 'x') if sp else ''} | {fmt(mem, '.2f', 'x') if mem else ''} | {fmt(dp, '+.2f', ' dB') if dp is not None else ''} |"
                )
    lines.append("")
    for sres in results:
        for res in sres["cases"]:
            if res.get("overhead_ms") is not None:
                t = res["tools"]
                n = res["files"]
                lines.append(
                    f"Worker processes cost {res['overhead_ms']:.1f} ms a file ({sres['suite']}: kestrane-resize --jobs 1 "
                    f"{t[OURS_J1]['wall'] * 1000 / n:.1f} ms a file, the engine alone in one process "
                    f"{t[LOOP]['wall'] * 1000 / n:.1f} ms a file)."
                )
                lines.append("")
    cores = os.cpu_count() or 1
    loads = [e.get("load_before", 0) for s in results for r in s["cases"] for e in r["tools"].values()]
    if loads and max(loads) > cores:
        lines.append(
            f"Measured while the machine was busy (load average up to {max(loads):.1f} on {cores} cores): "
            "times are high for every tool; compare the ratios."
        )
        lines.append("")
    lines.append(
        f"{cores} cores. Time per file: best of the timed runs of the whole batch, divided by the file count; "
        "vipsthumbnail is the better of one process and two processes each given half the batch at once (x1, x2). "
        "Peak memory: the largest single process. PSNR: against a float Lanczos 3 resize of the decoded source "
        "(alpha: premultiplied RGB; CMYK: in sRGB). Ratios put ours against the row's tool, above 1 (and a PSNR "
        "difference above 0) in our favour: throughput = their time / our time, memory = their peak / our peak."
    )
    return "\n".join(lines)


def report(results, versions):
    print(f"\nkestrane-resize: {versions['ours']}\n{versions['vips']}; {versions['imagemagick']}; {versions['nproc']} cores")
    for sres in results:
        for res in sres["cases"]:
            print_case(sres["suite"], res)
    md = markdown(results)
    (OUT / "summary.md").write_text(md + "\n")
    print("\nMarkdown (also in bench/out/summary.md):\n")
    print(md)


# ---------------------------------------------------------------- routes

ROUTE_SUBS = ["420", "422", "444"]
ROUTE_SIZES = [("24", 6000), ("12", 4000)]
ROUTE_JOBS = [job_fit(1920), JOB_HALF, job_fit(1024), job_fit(320)]


def routes(count, runs, bins, wait):
    """Our JPEG planar route against the RGB route, one file at a time: CPU a file and PSNR."""
    cells = []
    for sub in ROUTE_SUBS:
        for size, long in ROUTE_SIZES:
            kind = f"{sub}-{size}"
            for job in ROUTE_JOBS:
                case = {"kind": kind, "ext": "jpg", "long": long, "psnr": kind, "out": "jpg", "quality": 80, **job}
                files = ensure_data(case, count)
                tag = f"routes/{kind}-{job['job'].replace(' ', '').replace('%', 'pct')}"
                cell = {"sub": f"{sub[0]}:{sub[1]}:{sub[2]}", "size": f"{size} MP", "job": job["job"], "files": len(files)}
                wait_quiet(wait)
                # Inputs into the page cache, and our code loaded, before timing.
                for f in files:
                    with open(f, "rb") as fh:
                        while fh.read(1 << 24):
                            pass
                if not cells:
                    fresh(OUT / "work" / "routes" / "warm-up")
                    timed(tool_commands(OURS_J1, case, files[:1], OUT / "work" / "routes" / "warm-up", bins))
                for planar in ("1", "0"):
                    env = dict(os.environ, KESTRANE_PLANAR_JPEG=planar)
                    outdir = OUT / "work" / tag / f"planar-{planar}"
                    best = None
                    for r in range(runs):
                        fresh(outdir)
                        res = timed(tool_commands(OURS_J1, case, files, outdir, bins), env)
                        if not res["ok"]:
                            log(f"[{tag}] planar={planar}: exit {res['rc']}: {first_error(res)}")
                            break
                        if best is None or res["cpu"] < best["cpu"]:
                            best = res
                    outputs = {p.stem: p for p in outdir.iterdir() if p.is_file()}
                    scores = score_outputs(case, files, outputs, tag, f"planar={planar}")
                    cell[planar] = {"cpu_ms": best["cpu"] * 1000 / len(files) if best else None, "psnr": scores["psnr"]}
                    log(f"[{tag}] planar={planar}: {fmt(cell[planar]['cpu_ms'], '.0f', ' ms CPU a file')}, "
                        f"{fmt(scores['psnr'], '.2f', ' dB')}")
                cells.append(cell)
    return cells


def routes_markdown(cells, runs, versions):
    lines = [
        "| Sampling | Size | Job | Planar CPU ms/file | RGB CPU ms/file | CPU: RGB / planar | Planar PSNR | RGB PSNR | PSNR: planar − RGB |",
        "| --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |",
    ]
    for c in cells:
        p, g = c["1"], c["0"]
        dp = None if p["psnr"] is None or g["psnr"] is None else p["psnr"] - g["psnr"]
        lines.append(
            f"| {c['sub']} | {c['size']} | {c['job']} | {fmt(p['cpu_ms'], '.0f')} | {fmt(g['cpu_ms'], '.0f')}"
            f" | {fmt(ratio(g['cpu_ms'], p['cpu_ms']), '.2f', 'x')} | {fmt(p['psnr'], '.2f', ' dB')} | {fmt(g['psnr'], '.2f', ' dB')}"
            f" | {fmt(dp, '+.2f', ' dB')} |"
        )
    lines.append("")
    lines.append(
        f"kestrane-resize --jobs 1 with KESTRANE_PLANAR_JPEG=1 (planar) and =0 (RGB), {cells[0]['files'] if cells else 0} "
        f"files a cell, best of {runs} runs; CPU is user + system of the command and its worker. "
        f"CPU: RGB / planar above 1 means the planar route is cheaper. {versions['ours']}."
    )
    return "\n".join(lines)


# ---------------------------------------------------------------- several sizes

SIZES = [2048, 1024, 320]
# The inputs of the several-sizes comparison: the 24 MP 4:2:0 camera JPEGs and the 20 MP RGBA
# PNGs of the jpeg420 and png suites.
SIZES_CASES = [
    {"kind": "420-24", "label": "4:2:0 JPEG 6000x4000", "ext": "jpg", "long": 6000, "out": "jpg", "quality": 80},
    {"kind": "png", "label": "RGBA PNG 5000x4000", "ext": "png", "long": 5000, "out": "png"},
]
SIZES_ONE = "ours, one pass (engine)"
SIZES_SEPARATE = "ours, 3 passes (engine)"
SIZES_CLI_ONE = "kestrane-resize, 1 run of 3 sizes"
SIZES_CLI_THREE = "kestrane-resize x3"
SIZES_VT = "vipsthumbnail x3"


def timed_sequence(cmds, env=None):
    """Runs the commands one after another; the sums of wall and CPU time, the largest memory."""
    total = {"ok": True, "rc": 0, "wall": 0.0, "rss_kb": 0, "cpu": 0.0, "err": ""}
    for cmd in cmds:
        res = timed([cmd], env)
        total["wall"] += res["wall"]
        total["cpu"] += res["cpu"]
        total["rss_kb"] = max(total["rss_kb"], res["rss_kb"])
        if not res["ok"]:
            total.update(ok=False, rc=res["rc"], err=res["err"])
            break
    return total


def sizes_commands(row, case, files, outdir, bins, cli_args):
    """The command lines of one row, run one after another, each writing outdir/<size>/."""
    sizes = ",".join(str(s) for s in SIZES)
    quality = case.get("quality") or 80
    if row == SIZES_ONE:
        return [[bins[LOOP], "--sizes", sizes, quality, outdir, *files]]
    if row == SIZES_SEPARATE:
        return [[bins[LOOP], "--sizes", sizes, "--separate", quality, outdir, *files]]
    if row == SIZES_CLI_ONE:
        per_size = [a.format(px=s, out=outdir) for s in SIZES for a in cli_args.split()]
        cmd = [bins[OURS], "--scale", "fit"] + (["--quality", case["quality"]] if case.get("quality") else [])
        return [cmd + per_size + ["-o", outdir, *files]]
    tool = OURS if row == SIZES_CLI_THREE else VT
    cmds = []
    for s in SIZES:
        (outdir / str(s)).mkdir(parents=True, exist_ok=True)
        cmds += tool_commands(tool, {**case, **job_fit(s)}, files, outdir / str(s), bins)
    return cmds


def sizes_bench(count, runs, bins, wait, cli_args):
    """Three sizes of each file: one pass over the source against three, ours and vipsthumbnail."""
    rows = [SIZES_ONE, SIZES_SEPARATE, SIZES_CLI_THREE, SIZES_VT] + ([SIZES_CLI_ONE] if cli_args else [])
    cells = []
    for case in SIZES_CASES:
        files = ensure_data(case, count)
        for f in files:
            with open(f, "rb") as fh:
                while fh.read(1 << 24):
                    pass
        cell = {"label": case["label"], "files": len(files), "rows": {}}
        for row in rows:
            if row in (SIZES_CLI_ONE, SIZES_CLI_THREE) and bins.get(OURS) is None:
                continue
            if row in (SIZES_ONE, SIZES_SEPARATE) and bins.get(LOOP) is None:
                continue
            outdir = OUT / "work" / "sizes" / case["kind"] / row.split(",")[0].replace(" ", "-")
            wait_quiet(wait)
            fresh(outdir)
            timed_sequence(sizes_commands(row, case, files[:1], outdir, bins, cli_args))  # warm up
            best = None
            for _ in range(runs):
                fresh(outdir)
                res = timed_sequence(sizes_commands(row, case, files, outdir, bins, cli_args))
                if not res["ok"]:
                    log(f"[sizes/{case['kind']}] {row}: exit {res['rc']}: {first_error(res)}")
                    best = None
                    break
                if best is None or res["cpu"] < best["cpu"]:
                    best = res
            written = sum(1 for p in outdir.rglob("*") if p.is_file())
            cell["rows"][row] = None if best is None else {
                "cpu": best["cpu"], "wall": best["wall"], "rss_kb": best["rss_kb"], "written": written}
            if best:
                log(f"[sizes/{case['kind']}] {row}: CPU {best['cpu']:.2f} s, wall {best['wall']:.2f} s, "
                    f"{best['rss_kb'] / 1024:.0f} MiB, {written} files")
        cells.append(cell)
    return cells


def sizes_markdown(cells, runs, versions):
    lines = [
        "| Input | Files | Way | CPU s | Wall s | Peak MiB | CPU: this / one pass | Wall: this / one pass |",
        "| --- | ---: | --- | ---: | ---: | ---: | ---: | ---: |",
    ]
    for c in cells:
        base = c["rows"].get(SIZES_ONE)
        for row, r in c["rows"].items():
            if r is None:
                lines.append(f"| {c['label']} | {c['files']} | {row} | failed | | | | |")
                continue
            lines.append(
                f"| {c['label']} | {c['files']} | {row} | {r['cpu']:.2f} | {r['wall']:.2f} | {r['rss_kb'] / 1024:.0f}"
                f" | {fmt(ratio(r['cpu'], base and base['cpu']), '.2f', 'x')}"
                f" | {fmt(ratio(r['wall'], base and base['wall']), '.2f', 'x')} |")
    lines.append("")
    lines.append(
        f"Sizes {', '.join(str(s) for s in SIZES)} px (fit) of each file; best of {runs} runs by CPU (user + system of "
        f"the commands and their workers, summed over the runs of a row). {versions['ours']}; {versions['vips']}.")
    return "\n".join(lines)


# ---------------------------------------------------------------- main


def main():
    names = ALL + [s for s in SUITES if s not in ALL]
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--suite", default="all", help=f"comma-separated suites: {', '.join(names)}, or all (all but jpeg)")
    ap.add_argument("--files", type=int, help="files per case for every suite chosen (defaults in bench/README.md)")
    ap.add_argument("--count", action="append", default=[], metavar="SUITE=N", help="files per case for one suite")
    ap.add_argument("--runs", type=int, help="timed runs per tool (default per suite, see bench/README.md)")
    ap.add_argument("--im-runs", type=int, default=1, help="timed runs of mogrify (default 1: it is slow)")
    ap.add_argument("--quick", action="store_true", help="a smoke test: few files, one run")
    ap.add_argument("--wait-idle", type=float, default=float(os.environ.get("BENCH_WAIT_IDLE", "0")), metavar="S",
                    help="before each tool, wait up to S seconds for the machine to be quiet")
    ap.add_argument("--report", action="store_true", help="only print the tables from bench/out/results-*.json")
    ap.add_argument("--generate-only", action="store_true", help="only make the input images")
    ap.add_argument("--routes", action="store_true", help="our planar JPEG route against the RGB route (bench/out/routes.md)")
    ap.add_argument("--sizes", action="store_true",
                    help="three sizes of each file in one pass against three passes (bench/out/sizes.md)")
    ap.add_argument("--sizes-cli", default="", metavar="ARGS",
                    help="with --sizes: also time one kestrane-resize run with three sizes, given by these "
                         "arguments once per size, {px} standing for the size and {out} for the output folder")
    args = ap.parse_args()
    suites = ALL if args.suite == "all" else [s.strip() for s in args.suite.split(",") if s.strip()]
    for s in suites:
        if s not in SUITES:
            ap.error(f"unknown suite {s}; choose from {', '.join(names)} or all")
    counts = {}
    for item in args.count:
        name, _, value = item.partition("=")
        if name not in SUITES and name not in ("routes", "sizes") or not value.isdigit():
            ap.error(f"--count takes SUITE=N, not {item}")
        counts[name] = int(value)
    for n in [args.files, *counts.values()]:
        if n is not None and not 1 <= n <= 9999:
            ap.error("file counts must be 1..9999")
    if args.runs is not None and args.runs < 1 or args.im_runs < 1:
        ap.error("--runs and --im-runs must be at least 1")

    def count_of(s):
        if s in counts:
            return counts[s]
        if args.files:
            return args.files
        if args.quick:
            return QUICK_FILES.get(s, QUICK_FILES_DEFAULT)
        return SUITES[s]["files"]

    def runs_of(s):
        return args.runs or (1 if args.quick else SUITES[s]["runs"])

    for prog in ("vips", "vipsheader", "vipsthumbnail", "mogrify", "/usr/bin/time"):
        if shutil.which(prog) is None:
            sys.exit(f"bench: {prog} is missing (apt-get install libvips-tools imagemagick time)")
    OUT.mkdir(parents=True, exist_ok=True)
    if args.report:
        saved = []
        for s in suites:
            path = OUT / f"results-{s}.json"
            if path.exists():
                data = json.loads(path.read_text())
                if "cases" in data:
                    saved.append(data)
        if not saved:
            sys.exit("bench: no saved results in bench/out/")
        report(saved, saved[0]["versions"])
        return 0
    build_helper()
    if args.generate_only:
        for s in suites:
            for case in SUITES[s]["cases"]:
                ensure_data(case, count_of(s))
        return 0
    ours, ours_note = find_ours()
    loop, loop_note = find_loop()
    log(f"ours: {ours_note}\nengine loop: {loop_note}")
    bins = {OURS: ours, LOOP: loop}
    versions = {
        "vips": run(["vips", "--version"]).strip(),
        "imagemagick": run(["mogrify", "-version"]).splitlines()[0],
        "ours": ours_note,
        "engine_loop": loop_note,
        "nproc": os.cpu_count(),
        "VIPS_CONCURRENCY": os.environ.get("VIPS_CONCURRENCY"),
    }
    started = time.time()
    if args.routes:
        if ours is None:
            sys.exit("bench: --routes needs kestrane-resize")
        count = counts.get("routes") or args.files or (1 if args.quick else 4)
        runs = args.runs or (1 if args.quick else 2)
        cells = routes(count, runs, bins, args.wait_idle)
        md = routes_markdown(cells, runs, versions)
        (OUT / "routes.md").write_text(md + "\n")
        (OUT / "results-routes.json").write_text(json.dumps({"versions": versions, "cells": cells}, indent=1))
        print(md)
        log(f"\nbench: done in {time.time() - started:.0f} s; table in bench/out/routes.md")
        return 0
    if args.sizes:
        count = counts.get("sizes") or args.files or (1 if args.quick else 4)
        runs = args.runs or (1 if args.quick else 2)
        cells = sizes_bench(count, runs, bins, args.wait_idle, args.sizes_cli)
        md = sizes_markdown(cells, runs, versions)
        (OUT / "sizes.md").write_text(md + "\n")
        (OUT / "results-sizes.json").write_text(json.dumps({"versions": versions, "cells": cells}, indent=1))
        print(md)
        log(f"\nbench: done in {time.time() - started:.0f} s; table in bench/out/sizes.md")
        return 0
    results = []
    for s in suites:
        cases = []
        for case in SUITES[s]["cases"]:
            cases.append(measure_case(s, case, count_of(s), runs_of(s), args.im_runs, bins, args.wait_idle))
        sres = {"suite": s, "what": SUITES[s]["what"], "versions": versions, "cases": cases}
        results.append(sres)
        (OUT / f"results-{s}.json").write_text(json.dumps(sres, indent=1))
    report(results, versions)
    log(f"\nbench: done in {time.time() - started:.0f} s; raw results in bench/out/results-*.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
