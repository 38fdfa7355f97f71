#!/usr/bin/env python3
"""A long run: many small workbooks and one large one through `orvandel-cli convert --jobs 2`.

Samples the program's resident memory and open descriptors while it runs and sets them against
the lines it has printed (one per finished file, in file order): the peak while the first
thousand small files were converted and while the last thousand were (up to the tenth-last,
so that the large workbook, last in the list, is not yet under way on the other job). After
the run it counts what is left: the program's temporary folders and files (a TMPDIR of its
own), temporary files beside the workbooks. Then the same files, fresh, go through
`--jobs 1`, and every line and every saved file must be the same: the same entries with the
same contents (CRC-32 and sizes; the time a rewritten entry was written differs).

Standard library only. Usage: long_run.py CLI [--files N] [--rows N] [--workdir DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def contents(path):
    """The entries of a saved workbook, without the times they were written."""
    with zipfile.ZipFile(path) as z:
        return [(i.filename, i.CRC, i.file_size, i.compress_size) for i in z.infolist()], z.comment


def proc_value(pid, key):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run(cli, files, jobs, env, sample):
    """Runs convert on `files`; returns its lines and, when `sample`, samples
    (lines printed, RSS KiB, open descriptors)."""
    out_path = env["ORV_BENCH_OUT"]
    with open(out_path, "wb") as out:
        proc = subprocess.Popen([cli, "convert", "--locale", "en_US", "--format", "yyyy-mm-dd",
                                 "--jobs", str(jobs)] + files, stdout=out,
                                stderr=subprocess.DEVNULL, env=env)
    samples = []
    if sample:
        with open(out_path, "rb") as watch:
            printed = 0
            while proc.poll() is None:
                printed += watch.read().count(b"\n")
                rss = proc_value(proc.pid, "VmRSS")
                try:
                    fds = len(os.listdir("/proc/%d/fd" % proc.pid))
                except OSError:
                    fds = None
                if rss is not None and fds is not None:
                    samples.append((printed, rss, fds))
                time.sleep(0.02)
    proc.wait()
    with open(out_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    return proc.returncode, lines, samples


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--files", type=int, default=5000)
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--workdir")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    work = args.workdir or tempfile.mkdtemp(prefix="orv-long-run-")
    os.makedirs(work, exist_ok=True)
    for name in ("config", "run", "data", "tmp", "jobs2", "jobs1"):
        path = os.path.join(work, name)
        if name in ("jobs2", "jobs1", "tmp") and os.path.exists(path):
            shutil.rmtree(path)
        os.makedirs(path, exist_ok=True)
    small = os.path.join(work, "small.xlsx")
    large = os.path.join(work, "large-%d.xlsx" % args.rows)
    gen = os.path.join(HERE, "generate_workbook.py")
    if not os.path.exists(small):
        subprocess.check_call([sys.executable, gen, small, "--rows", "20"])
    if not os.path.exists(large):
        subprocess.check_call([sys.executable, gen, large, "--rows", str(args.rows)])
    names = ["book-%05d.xlsx" % i for i in range(args.files)] + ["large.xlsx"]
    for tree in ("jobs2", "jobs1"):
        for name in names:
            shutil.copyfile(large if name == "large.xlsx" else small,
                            os.path.join(work, tree, name))

    env = dict(os.environ)
    env.update(XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_RUNTIME_DIR=os.path.join(work, "run"),
               XDG_DATA_HOME=os.path.join(work, "data"),
               TMPDIR=os.path.join(work, "tmp"),
               ORV_BENCH_OUT=os.path.join(work, "out.txt"))
    results = {}
    for tree, jobs in (("jobs2", 2), ("jobs1", 1)):
        files = [os.path.join(work, tree, name) for name in names]
        started = time.monotonic()
        code, lines, samples = run(cli, files, jobs, env, jobs == 2)
        seconds = time.monotonic() - started
        results[tree] = (code, [line.replace("/" + tree + "/", "/TREE/") for line in lines],
                         samples, seconds)
        print("--jobs %d: %d files in %.1f s, exit %d" % (jobs, len(files), seconds, code))

    code, lines, samples, _ = results["jobs2"]
    first = [s for s in samples if s[0] < 1000]
    last = [s for s in samples if args.files - 1000 <= s[0] < args.files - 10]
    ok = True
    if first and last:
        first_peak = max(s[1] for s in first)
        last_peak = max(s[1] for s in last)
        growth = (last_peak - first_peak) / first_peak * 100
        print("peak RSS, first thousand: %d KiB; last thousand: %d KiB (%+.1f %%); "
              "whole run: %d KiB" % (first_peak, last_peak, growth, max(s[1] for s in samples)))
        print("open descriptors, first thousand: %d-%d; last thousand: %d-%d" %
              (min(s[2] for s in first), max(s[2] for s in first),
               min(s[2] for s in last), max(s[2] for s in last)))
        # The count moves with where each job is in its file (the workbook, the zip, the new
        # file); a descriptor kept per file would add a thousand over a thousand files.
        ok &= abs(growth) <= 10 and max(s[2] for s in last) <= max(s[2] for s in first) + 4
    else:
        print("too few samples (%d, %d) to compare the thousands" % (len(first), len(last)))
        ok = False
    left_tmp = os.listdir(os.path.join(work, "tmp"))
    left_beside = [n for tree in ("jobs2", "jobs1")
                   for n in os.listdir(os.path.join(work, tree)) if n.startswith(".~")]
    print("left in the program's TMPDIR: %d; temporary files beside the workbooks: %d" %
          (len(left_tmp), len(left_beside)))
    failed = [line for line in lines if "\tok\t" not in line]
    print("files reported ok: %d of %d" % (len(lines) - len(failed), len(names)))
    same_lines = results["jobs1"][1] == lines
    differing = [name for name in names
                 if contents(os.path.join(work, "jobs2", name)) !=
                 contents(os.path.join(work, "jobs1", name))]
    print("same lines as --jobs 1: %s; saved files differing from --jobs 1: %d" %
          ("yes" if same_lines else "no", len(differing)))
    ok &= not left_tmp and not left_beside and not failed and same_lines and not differing
    ok &= code == 0 and results["jobs1"][0] == 0
    if not args.workdir:
        shutil.rmtree(work)
    print("long run: " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
