#!/usr/bin/env python3
"""Runs the HTTP suite against a loopback server it starts and stops: over libcurl (the native test binary)
or over the browser's fetch (the suite's page, served on another port, in Debian's chromium, headless).

Usage: run_http_suite.py --native build/tests/engine_services/http/test_http_suite
       run_http_suite.py --page build-web/http-suite
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", "..", ".."))


def start(command):
    """A helper process that prints its address first; the address and the process."""
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    address = process.stdout.readline().strip()
    if not address.startswith("http://127.0.0.1:"):
        process.kill()
        sys.exit("run_http_suite: %s did not start" % command[1])
    return address, process


def stop(process):
    process.stdin.close()  # the suite's server ends on this
    try:
        process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def in_page(page, server):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        sys.exit("run_http_suite: chromium not on PATH: run ./setup")
    address, serve = start([sys.executable, os.path.join(REPO, "tools", "web", "serve"), "--port", "0", page])
    try:
        out = subprocess.run(["node", os.path.join(HERE, "drive_http_suite.mjs"), chromium,
                              "%s?server=%s" % (address, server)], capture_output=True, text=True, timeout=300)
    finally:
        serve.terminate()
        serve.wait()
    if out.returncode != 0:
        print(out.stderr)
        return 1
    report = json.loads(out.stdout.strip().splitlines()[-1])
    results = report["results"]
    if not isinstance(results, list):
        for line in report["log"][-20:]:
            print("page:", line)
        print("FAIL the page gave no results:", report["results"], report["errors"])
        return 1
    failed = [r for r in results if r["outcome"] == "failed"]
    for r in results:
        print("%-7s %s%s" % (r["outcome"], r["name"], ": " + r["detail"] if r["detail"] else ""))
    for e in report["errors"]:
        print("FAIL", e)
    print("%d cases over the browser's fetch: %d passed, %d skipped, %d failed" % (
        len(results), sum(r["outcome"] == "passed" for r in results),
        sum(r["outcome"] == "skipped" for r in results), len(failed)))
    return 1 if failed or report["errors"] else 0


def main():
    parser = argparse.ArgumentParser()
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--native", help="the test binary over libcurl")
    where.add_argument("--page", help="the folder of the suite's page")
    args = parser.parse_args()
    server, process = start([sys.executable, os.path.join(HERE, "http_server.py")])
    try:
        if args.native:
            status = subprocess.run([args.native], env=dict(os.environ, PORCAMO_HTTP_SUITE_SERVER=server)).returncode
        else:
            status = in_page(os.path.abspath(args.page), server)
    finally:
        stop(process)
    sys.exit(status)


if __name__ == "__main__":
    main()
