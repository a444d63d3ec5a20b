#!/usr/bin/python3
"""Speed, memory and scale of qorvel's profiles, against scikit-image.

Runs the plug-in in octave-cli on scikit-image's 512 x 512 camera image and on
it enlarged by cubic-spline interpolation to 2048 x 2048 and 4096 x 4096, as uint8 and as
uint16 (each grey level times 257), for the four attributes with 8 thresholds
and the 4-neighbourhood, and times the call alone (tic/toc inside Octave).
The same area profile is computed with scikit-image's area_closing and
area_opening, one call per threshold, at 512 and 2048, and the two profiles
are compared element for element; the exit status is 1 if they differ. Then
the peak memory of one profile at 4096 x 4096 is measured, and with --scale a
16384 x 16384 profile is run.

Builds nothing: build the plug-in first, then run from the project root

    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build
    /usr/bin/python3 bench/profile_vs_skimage.py [--mex build/qorvel.mex] [--scale]

It needs Debian's python3-skimage (apt-get install python3-skimage), hence
/usr/bin/python3 rather than another Python found first on the PATH.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import threading
import time

try:
    import numpy as np
    from scipy import ndimage
    from skimage import data
    from skimage.morphology import area_closing, area_opening, max_tree
except ImportError as error:
    sys.exit(f"{error}: install Debian's python3-skimage (apt-get install python3-skimage) "
             "and run this script with /usr/bin/python3")

CAMERA_SIDE = 512
N = 8
REPEATS = {512: 7, 2048: 5, 4096: 3}
TYPES = {"uint8": (np.uint8, 1), "uint16": (np.uint16, 257)}

# Thresholds on the 512 x 512 image, each attribute with its default rule.
# Areas grow with the square of the enlargement, diagonals with it, and grey
# level deviations with the type's scale; the moment of inertia of a shape
# does not change with its size.
ATTRIBUTES = {
    "a": ("area", "min", [4, 8, 16, 32, 64, 128, 256, 512]),
    "d": ("diagonal", "min", [2, 3, 4, 6, 8, 12, 16, 24]),
    "i": ("inertia", "sub", [0.17, 0.2, 0.25, 0.3, 0.4, 0.5, 0.75, 1.0]),
    "s": ("std", "sub", [1, 2, 3, 4, 6, 8, 12, 16]),
}

OCTAVE_HELPERS = r"""
1;
function kb = status_kb(field)
  text = fileread('/proc/self/status');
  token = regexp(text, [field ':\s*(\d+)\s*kB'], 'tokens', 'once');
  kb = str2double(token{1});
end
function reset_peak_rss()
  % Writing 5 to clear_refs sets VmHWM back to the current resident size, so
  % that the peak read later is that of what follows, not of the loading.
  fid = fopen('/proc/self/clear_refs', 'w');
  fprintf(fid, '5');
  fclose(fid);
end
"""


def thresholds(attribute, side, type_name):
    base = ATTRIBUTES[attribute][2]
    scale = side / CAMERA_SIDE
    factor = {"a": scale * scale, "d": scale, "i": 1.0, "s": TYPES[type_name][1]}[attribute]
    return [t * factor for t in base]


def scene(side, type_name):
    """The camera image enlarged to side x side, deterministic, rounded to uint8."""
    camera = data.camera().astype(np.float32)
    zoomed = ndimage.zoom(camera, side / CAMERA_SIDE, order=3, mode="nearest", output=np.float32)
    image = np.empty(zoomed.shape, np.uint8)
    for row in range(0, side, 1024):  # in strips: the 16384 scene would need 2 GiB more at once
        strip = zoomed[row:row + 1024]
        np.rint(strip, out=strip)
        np.clip(strip, 0, 255, out=strip)
        image[row:row + 1024] = strip
    del zoomed
    dtype, factor = TYPES[type_name]
    return image.astype(dtype) * dtype(factor) if factor != 1 else image


def grainy(image):
    """The scene with deterministic noise of +-8 grey levels: many more tree nodes per site."""
    noise = np.random.default_rng(0).integers(-8, 9, image.shape)
    return np.clip(image.astype(np.int16) + noise, 0, 255).astype(np.uint8)


def nodes_per_site(image):
    """Nodes of the max-tree and of the min-tree, per site (4-neighbourhood)."""
    densities = []
    for tree_image in (image, np.iinfo(image.dtype).max - image):
        parent = max_tree(tree_image, connectivity=1)[0].ravel()
        values = tree_image.ravel()
        nodes = np.count_nonzero((parent == np.arange(parent.size)) | (values[parent] != values))
        densities.append(nodes / parent.size)
    return densities


def write_column_major(image, path):
    np.asfortranarray(image).T.tofile(path)  # the transpose's C order is the image's column order


def read_profile(path, dtype, rows, cols):
    planes = np.fromfile(path, dtype)
    return planes.reshape(-1, cols, rows).transpose(0, 2, 1)


def matlab_row(values):
    return "[" + " ".join(repr(float(v)) for v in values) + "]"


def load_input(path, type_name, rows, cols):
    return (f"fid = fopen('{path}', 'r'); I = fread(fid, [{rows} {cols}], '*{type_name}'); fclose(fid);\n"
            f"assert(isequal(size(I), [{rows} {cols}]));\n")


def write_octave_script(mex_dir, body, workdir, name):
    script = os.path.join(workdir, f"{name}.m")
    with open(script, "w") as f:
        f.write(OCTAVE_HELPERS + f"addpath('{mex_dir}');\n" + body)
    return ["octave-cli", "--norc", "--quiet", script]


def parse_results(lines):
    """The numbers of the script's RESULT lines, by name."""
    results = {}
    for line in lines:
        words = line.split()
        if words and words[0] == "RESULT":
            results[words[1]] = [float(w) for w in words[2:]]
    return results


def run_octave(mex_dir, body, workdir, name):
    done = subprocess.run(write_octave_script(mex_dir, body, workdir, name), capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"octave-cli failed on {name}:\n{done.stdout}\n{done.stderr}")
    return parse_results(done.stdout.splitlines())


def load1():
    return os.getloadavg()[0]


def check_threshold_convention(mex_dir, workdir):
    """Both keep a component whose area is at least the threshold, up to the number of sites."""
    image = np.array([[5, 5, 5, 5], [5, 1, 1, 5], [5, 5, 9, 5], [5, 5, 9, 2]], np.uint8)
    sites = image.size
    ts = list(range(0, sites + 2))
    path = os.path.join(workdir, "convention.in")
    out = os.path.join(workdir, "convention.out")
    write_column_major(image, path)
    run_octave(mex_dir, load_input(path, "uint8", 4, 4) +
               f"QV = qorvel(I, 'a', {matlab_row(ts)}, 4, 'min');\n"
               f"fid = fopen('{out}', 'w'); fwrite(fid, QV, 'uint8'); fclose(fid);\n",
               workdir, "convention")
    ours = read_profile(out, np.uint8, 4, 4)
    theirs = reference_area_profile(image, ts)
    same = [bool(np.array_equal(ours[k], theirs[k])) for k in range(len(ours))]
    n = len(ts)
    for k, t in enumerate(ts):
        closing, opening = same[n - 1 - k], same[n + 1 + k]
        if t <= sites and not (closing and opening):
            sys.exit(f"threshold convention: area {t} differs from scikit-image's area_closing/"
                     f"area_opening(image, {t}) on a 4 x 4 image")
    above = sites + 1
    print(f"Threshold mapping, checked on a 4 x 4 image: qorvel area threshold t == scikit-image "
          f"area_threshold t (both keep components of area >= t) for every t from 0 to {sites}, the "
          f"number of sites.")
    print(f"  Above it (t = {above}) scikit-image also removes the root and returns flat planes at "
          f"the type's extremes ({theirs[0].max()} closing, {theirs[-1].max()} opening), where qorvel "
          f"keeps the root's grey level ({ours[0].max()} and {ours[-1].max()}): that is scikit-image's "
          f"convention, not a fault, so only thresholds up to the number of sites are compared.\n")


def reference_area_profile(image, ts):
    """scikit-image's area profile: closings from the last threshold to the first, the image, openings."""
    closings = [area_closing(image, t, connectivity=1) for t in reversed(ts)]
    openings = [area_opening(image, t, connectivity=1) for t in ts]
    return np.stack(closings + [image] + openings)


def time_reference(image, ts, limit):
    """Times the scikit-image loop, or returns None when the first call shows it would pass the limit."""
    start = time.perf_counter()
    first = area_closing(image, ts[-1], connectivity=1)
    estimate = (time.perf_counter() - start) * 2 * len(ts)
    if estimate > limit:
        return None, None, estimate
    closings = [first] + [area_closing(image, t, connectivity=1) for t in reversed(ts[:-1])]
    openings = [area_opening(image, t, connectivity=1) for t in ts]
    elapsed = time.perf_counter() - start
    return elapsed, np.stack(closings + [image] + openings), estimate


def time_qorvel(mex_dir, workdir, side, type_name, save_area):
    image = scene(side, type_name)
    path = os.path.join(workdir, f"scene{side}{type_name}.in")
    write_column_major(image, path)
    out = os.path.join(workdir, f"area{side}{type_name}.out")
    body = load_input(path, type_name, side, side)
    for attribute, (_, rule, _) in ATTRIBUTES.items():
        body += (f"best = Inf;\nfor r = 1:{REPEATS[side]}\n  clear QV;\n"
                 f"  tic; QV = qorvel(I, '{attribute}', {matlab_row(thresholds(attribute, side, type_name))}, "
                 f"4, '{rule}'); t = toc;\n  best = min(best, t);\nend\n"
                 f"printf('RESULT {attribute} %.9f\\n', best);\n")
        if attribute == "a" and save_area:
            body += f"fid = fopen('{out}', 'w'); fwrite(fid, QV, '{type_name}'); fclose(fid);\n"
    body += "clear QV;\n"
    load_before = load1()
    results = run_octave(mex_dir, body, workdir, f"time{side}{type_name}")
    os.remove(path)
    times = {a: results[a][0] for a in ATTRIBUTES}
    return image, times, (out if save_area else None), max(load_before, load1())


def compare_area(ours_path, theirs, side, type_name):
    ours = read_profile(ours_path, TYPES[type_name][0], side, side)
    os.remove(ours_path)
    if ours.shape != theirs.shape:
        return f"shapes differ: {ours.shape} vs {theirs.shape}"
    wrong = int(np.count_nonzero(ours != theirs))
    if wrong == 0:
        return f"identical ({ours.size} elements)"
    planes = [k for k in range(len(ours)) if not np.array_equal(ours[k], theirs[k])]
    return f"DIFFERENT: {wrong} elements in planes {planes}"


def fit_exponent(sites, times):
    slope, _ = np.polyfit(np.log(sites), np.log(times), 1)
    return slope


def print_table(rows, sides):
    print("Profile of 2N+1 = 17 planes, 4-neighbourhood; qorvel time = best of "
          + ", ".join(f"{REPEATS[s]} at {s}" for s in sides) + " calls; load = 1-minute load average")
    print(f"{'attribute':9} {'type':6} {'side':>5} {'sites':>9} {'qorvel s':>10} {'ns/site/plane':>13} "
          f"{'skimage s':>10} {'ratio':>8}  {'load':>5}  area profiles")
    for r in rows:
        sk = f"{r['skimage']:10.2f}" if r.get("skimage") else f"{'-':>10}"
        ratio = f"{r['skimage'] / r['time']:7.0f}x" if r.get("skimage") else f"{'-':>8}"
        print(f"{ATTRIBUTES[r['attribute']][0]:9} {r['type']:6} {r['side']:5d} {r['side'] ** 2:9d} "
              f"{r['time']:10.4f} {r['time'] * 1e9 / (r['side'] ** 2 * (2 * N + 1)):13.2f} {sk} {ratio}  "
              f"{r['load']:5.2f}  {r.get('check', '')}")
    if len(sides) < 2:
        return
    print(f"\nExponent of the least-squares fit of log(time) against log(sites), {sides[0]}^2 to {sides[-1]}^2:")
    for type_name in TYPES:
        fits = []
        for attribute in ATTRIBUTES:
            mine = [r for r in rows if r["attribute"] == attribute and r["type"] == type_name]
            fits.append(f"{ATTRIBUTES[attribute][0]} {fit_exponent([r['side'] ** 2 for r in mine], [r['time'] for r in mine]):.3f}")
        print(f"  {type_name:6}: " + ", ".join(fits))


def run_octave_sampled(mex_dir, body, workdir, name):
    """Runs an Octave script, sampling its resident size until it ends.

    The script prints MARK lines around the call it measures; returns its
    RESULT lines, the samples (seconds, bytes) and the times of the marks.
    """
    octave = subprocess.Popen(write_octave_script(mex_dir, body, workdir, name), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    lines = []

    def read_stdout():
        for line in octave.stdout:
            lines.append((time.perf_counter(), line))

    reader = threading.Thread(target=read_stdout)
    reader.start()
    samples = []
    status = f"/proc/{octave.pid}/status"
    while octave.poll() is None:
        try:
            with open(status) as f:
                text = f.read()
            samples.append((time.perf_counter(), int(text.split("VmRSS:")[1].split()[0]) * 1024))
        except (OSError, IndexError):
            pass
        time.sleep(0.0005)
    reader.join()
    if octave.returncode != 0:
        sys.exit(f"octave-cli failed on {name}:\n{''.join(l for _, l in lines)}\n{octave.stderr.read()}")
    marks = {line.split()[1]: when for when, line in lines if line.startswith("MARK ")}
    return parse_results(line for _, line in lines), samples, marks


def plugin_phase_peak(samples, marks, output, before, after, peak):
    """Peak resident growth while the plug-in itself runs, and how it was found.

    After the plug-in returns, Octave 7 copies the output array into a value of
    its own before freeing it, so the process briefly holds the output twice:
    that hump reaches about `after` + `output`, `after` being the resident size
    once the call is over. A process peak above it is the plug-in's own.
    Otherwise the plug-in's phase ends at the dip before the hump, and its
    peak is the largest sample before that dip.
    """
    if peak > after + 1.02 * output:
        return peak - before, "exact"
    window = [rss for when, rss in samples if marks["start"] <= when <= marks["end"]]
    hump = [k for k, rss in enumerate(window) if rss >= after + 0.9 * output]
    dips = [k for k in range(hump[-1]) if window[k] <= after + 0.1 * output] if hump else []
    if not dips:
        return None, "not separable from Octave's copy"
    return max(window[:dips[-1] + 1]) - before, "sampled"


def measured_call(call):
    """Octave lines that run `call` between two marks and report VmRSS before, VmHWM and VmRSS after."""
    return ("before = status_kb('VmRSS');\nprintf('MARK start\\n'); fflush(stdout);\n" + call +
            "printf('MARK end\\n'); fflush(stdout);\n"
            "printf('RESULT call %d %d %d\\n', before, status_kb('VmHWM'), status_kb('VmRSS'));\n")


def peak_memory(mex_dir, workdir, side, attributes):
    """Peak resident memory of one profile over an idle Octave holding the same input.

    Measured on the scene and on a grainy copy of it: the enlarged scene has
    few tree nodes per site, which hides what the per-node arrays cost.
    """
    type_name = "uint8"
    sites = side * side
    output = sites * (2 * N + 1)
    report = "printf('RESULT peak %d %d\\n', status_kb('VmHWM'), status_kb('VmRSS'));\n"
    print(f"\nPeak memory, {type_name} {side} x {side}, N = {N}, load {load1():.2f}. VmHWM is reset after the "
          "input is loaded.")
    print("  extra = growth - input bytes - output bytes, per site (the idle Octave already holds the input "
          "array, so the input bytes stand for the plug-in's own copy of it).")
    print("  process: growth of VmHWM over an idle octave-cli holding the same input; it includes Octave's copy "
          "of the output made after the plug-in returns (the output held twice).")
    print("  plug-in: growth over the same process's VmRSS before the call, up to the plug-in's return: the "
          "process peak when it lies above Octave's copy (exact), else the largest VmRSS sample (taken every "
          "~0.5 ms) before the copy (sampled).")
    base = scene(side, type_name)
    for label, image in (("scene", base), ("grainy scene", grainy(base))):
        path = os.path.join(workdir, f"memory{side}.in")
        write_column_major(image, path)
        setup = load_input(path, type_name, side, side) + "reset_peak_rss();\n"
        idle = run_octave(mex_dir, setup + report, workdir, "memory_idle")["peak"][0] * 1024
        density = ", ".join(f"{d:.3f}" for d in nodes_per_site(image))
        print(f"  {label} (max-/min-tree nodes per site {density}); idle octave-cli {idle / 2 ** 20:.1f} MiB")
        for attribute in attributes:
            ts = thresholds(attribute, side, type_name)
            call = f"QV = qorvel(I, '{attribute}', {matlab_row(ts)}, 4, '{ATTRIBUTES[attribute][1]}');\n"
            body = setup + measured_call(call) + f"assert(isequal(QV(:, :, {N + 1}), I));\n"
            results, samples, marks = run_octave_sampled(mex_dir, body, workdir, f"memory_{attribute}")
            before, peak, after = (kb * 1024 for kb in results["call"])
            plugin, how = plugin_phase_peak(samples, marks, output, before, after, peak)
            plugin_text = (how if plugin is None else f"growth {plugin / sites:6.2f}, extra "
                           f"{(plugin - sites - output) / sites:6.2f} B/site ({how})")
            print(f"    {ATTRIBUTES[attribute][0]:9} process: peak {peak / 2 ** 20:7.1f} MiB, growth "
                  f"{(peak - idle) / sites:6.2f}, extra {(peak - idle - sites - output) / sites:6.2f} B/site; "
                  f"plug-in: {plugin_text}; output {output / sites:.0f} B/site")
        os.remove(path)


def run_scale(mex_dir, workdir, side):
    sites = side * side
    available = int(open("/proc/meminfo").read().split("MemAvailable:")[1].split()[0]) * 1024
    need = 32 * sites  # the run itself peaks near 18 bytes per site
    if available < need:
        print(f"\nScale {side} x {side}: SKIPPED, {available / 2 ** 30:.1f} GiB available, "
              f"{need / 2 ** 30:.1f} GiB wanted.")
        return
    image = scene(side, "uint8")
    path = os.path.join(workdir, f"scale{side}.in")
    write_column_major(image, path)
    del image
    ts = [thresholds("a", side, "uint8")[k] for k in (0, N - 1)]
    call = (f"tic; QV = qorvel(I, 'a', {matlab_row(ts)}, 4, 'min'); t = toc;\n"
            "printf('RESULT time %.3f\\n', t);\n")
    body = (load_input(path, "uint8", side, side) + "reset_peak_rss();\n" + measured_call(call) +
            "assert(isequal(size(QV), [size(I) 5]) && isequal(QV(:, :, 3), I));\n")
    load_before = load1()
    results, samples, marks = run_octave_sampled(mex_dir, body, workdir, "scale")
    t = results["time"][0]
    before, peak, after = (kb * 1024 for kb in results["call"])
    os.remove(path)
    output = sites * 5
    growth = peak - before
    plugin, how = plugin_phase_peak(samples, marks, output, before, after, peak)
    plugin_text = (how if plugin is None else
                   f"{plugin / 2 ** 30:.2f} GiB, extra {(plugin - sites - output) / sites:.2f} B/site ({how})")
    print(f"\nScale: uint8 {side} x {side} ({sites} sites), area {ts}, N = 2, one call: {t:.1f} s "
          f"({t * 1e9 / (sites * 5):.2f} ns/site/plane), load {max(load_before, load1()):.2f}; middle plane "
          f"equals the input.\n  process peak {peak / 2 ** 30:.2f} GiB, growth over the loaded input "
          f"{growth / 2 ** 30:.2f} GiB, extra {(growth - sites - output) / sites:.2f} B/site; plug-in phase "
          f"growth {plugin_text} (same definitions as above).")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--mex", default="build/qorvel.mex", help="path of the built plug-in")
    parser.add_argument("--scale", action="store_true", help="also run the 16384 x 16384 profile")
    parser.add_argument("--skimage-limit", type=float, default=600,
                        help="seconds one scikit-image profile may take (estimated from its first call)")
    parser.add_argument("--sides", type=int, nargs="+", default=[512, 2048, 4096], choices=[512, 2048, 4096])
    args = parser.parse_args()
    mex = os.path.abspath(args.mex)
    if not os.path.isfile(mex):
        sys.exit(f"{mex} not found: build the plug-in first (see the README's development section)")
    mex_dir = os.path.dirname(mex)
    sides = sorted(args.sides)

    print(f"qorvel: {mex}\nscikit-image {__import__('skimage').__version__}, numpy {np.__version__}; "
          f"{os.cpu_count()} CPUs; load at start {load1():.2f}; "
          f"GLIBC_TUNABLES={os.environ.get('GLIBC_TUNABLES', '(unset)')}\n")
    with tempfile.TemporaryDirectory(prefix="qorvel-bench-") as workdir:
        check_threshold_convention(mex_dir, workdir)
        rows = []
        identical = True
        for type_name in TYPES:
            for side in sides:
                compare = side in (512, 2048)
                image, times, area_out, load = time_qorvel(mex_dir, workdir, side, type_name, compare)
                row_of = {a: {"attribute": a, "type": type_name, "side": side, "time": times[a], "load": load}
                          for a in ATTRIBUTES}
                if compare:
                    sk_time, profile, estimate = time_reference(image, thresholds("a", side, type_name),
                                                                args.skimage_limit)
                    if sk_time is None:
                        row_of["a"]["check"] = (f"scikit-image skipped: about {estimate:.0f} s estimated, "
                                                f"over the {args.skimage_limit:.0f} s limit")
                        os.remove(area_out)
                    else:
                        row_of["a"]["skimage"] = sk_time
                        row_of["a"]["check"] = compare_area(area_out, profile, side, type_name)
                        identical = identical and row_of["a"]["check"].startswith("identical")
                rows.extend(row_of.values())
                density = ", ".join(f"{d:.3f}" for d in nodes_per_site(image))
                print(f"  done {type_name} {side}^2 (load {load:.2f}; max-/min-tree nodes per site {density})",
                      flush=True)
        print()
        rows.sort(key=lambda r: (list(ATTRIBUTES).index(r["attribute"]), list(TYPES).index(r["type"]), r["side"]))
        print_table(rows, sides)
        peak_memory(mex_dir, workdir, 4096, ["a", "i"])
        if args.scale:
            run_scale(mex_dir, workdir, 16384)
    print(f"\nload at end {load1():.2f}")
    if not identical:
        sys.exit("the area profiles of qorvel and scikit-image differ")


if __name__ == "__main__":
    main()
