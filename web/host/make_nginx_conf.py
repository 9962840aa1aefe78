#!/usr/bin/env python3
"""Writes the page's sample nginx site file from nginx.conf.in: its Content-Security-Policy allows the page's
own files, its inline scripts, style and handlers by their hashes (so no 'unsafe-inline'), WebAssembly, and
the promotion server named at build time (its replies and its pictures).

Usage: make_nginx_conf.py --page web/index.html --template nginx.conf.in --out host/nginx.conf [--server URL]
"""
import argparse
import base64
import hashlib
import re
import sys
from urllib.parse import urlsplit


def digest(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode()


def policy(html, server):
    scripts = [m.group(1) for m in re.finditer(r"<script(?![^>]*\bsrc=)[^>]*>(.*?)</script>", html, re.S)]
    styles = re.findall(r"<style[^>]*>(.*?)</style>", html, re.S)
    handlers = re.findall(r"\son[a-z]+=\"([^\"]*)\"", html)
    script_src = ["'self'", "'wasm-unsafe-eval'"] + [digest(s) for s in scripts]
    if handlers:
        # An inline handler (the canvas's context menu) is allowed by its hash alone.
        script_src += ["'unsafe-hashes'"] + [digest(h) for h in handlers]
    connect = ["'self'"]
    images = ["'self'", "data:", "blob:"]
    if server:
        parts = urlsplit(server)
        if parts.scheme not in ("http", "https") or not parts.hostname or '"' in server or ";" in server:
            sys.exit("make_nginx_conf: the promotion server must be an http(s) address: %r" % server)
        origin = "%s://%s" % (parts.scheme, parts.netloc)
        connect.append(origin)
        images.append(origin)
    rules = [
        "default-src 'self'",
        "script-src " + " ".join(script_src),
        "style-src 'self' " + " ".join(digest(s) for s in styles),
        "img-src " + " ".join(images),
        "connect-src " + " ".join(connect),
        "worker-src 'self'",
        "manifest-src 'self'",
        "object-src 'none'",
        "base-uri 'none'",
        "form-action 'none'",
        "frame-ancestors 'none'",
    ]
    return "; ".join(rules)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", required=True)
    ap.add_argument("--template", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--server", default="")
    args = ap.parse_args()
    with open(args.page, encoding="utf-8") as f:
        html = f.read()
    with open(args.template, encoding="utf-8") as f:
        template = f.read()
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(template.replace("@CSP@", policy(html, args.server)))


if __name__ == "__main__":
    main()
