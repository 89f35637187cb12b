#!/usr/bin/python3
"""HTTPS as the app makes it on a device, on this desktop: the libcurl and Mbed TLS built from the
Android source trees (scripts/android builds fortvale_ca_folder_fetch with them) fetch from a TLS
server on 127.0.0.1 (as localhost), trusting the CA folder engine::firstCaFolder picks. The folders are laid out
as Android's are: one file per root, named <old subject hash>.0, the certificate as text followed
by its PEM.

Usage: check_ca_folder.py PATH_TO_fortvale_ca_folder_fetch"""

import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tests", "assets"))
from check_results import Results  # noqa: E402

SERVER = os.path.join(ROOT, "tests", "support", "http_test_server.py")


def openssl(*args):
    return subprocess.run(["openssl"] + list(args), check=True, capture_output=True, text=True).stdout


def self_signed(folder, name):
    key, cert = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
            "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost")
    return key, cert


def android_ca_folder(folder, cert):
    """A CA folder holding `cert` the way Android's cacerts folders hold a root."""
    os.makedirs(folder, exist_ok=True)
    name = openssl("x509", "-in", cert, "-noout", "-subject_hash_old").strip() + ".0"
    with open(os.path.join(folder, name), "w", encoding="ascii") as f:
        f.write(openssl("x509", "-in", cert, "-text"))
    return folder


def main():
    res = Results()
    fetch = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        key, cert = self_signed(tmp, "server")
        _, other = self_signed(tmp, "other")
        updatable = os.path.join(tmp, "apex", "com.android.conscrypt", "cacerts")
        system = android_ca_folder(os.path.join(tmp, "system", "etc", "security", "cacerts"), cert)
        routes = os.path.join(tmp, "routes.json")
        with open(routes, "w", encoding="utf-8") as f:
            json.dump({"routes": {"/rest/config": {"body": "{}"}}}, f)
        server = subprocess.Popen([sys.executable, SERVER, "--routes", routes, "--tls-cert", cert, "--tls-key", key],
                                  stdout=subprocess.PIPE, text=True)
        try:
            port = int(server.stdout.readline().split()[1])
            # A host name: Mbed TLS 2.28 matches no IP address in a certificate.
            url = "https://localhost:%d/rest/config" % port

            def run(*candidates):
                done = subprocess.run([fetch, url] + list(candidates), capture_output=True, text=True, timeout=60)
                return done.returncode, (done.stdout + done.stderr).strip()

            code, log = run(updatable, system)
            res.check("no updatable folder: the system image's folder verifies the server", code == 0, log)
            android_ca_folder(updatable, cert)
            code, log = run(updatable, system)
            res.check("the updatable folder is taken first and verifies the server",
                      code == 0 and updatable in log, log)
            os.remove(os.path.join(updatable, os.listdir(updatable)[0]))
            android_ca_folder(updatable, other)
            code, log = run(updatable, system)
            res.check("an updatable folder without the server's root refuses it", code != 0 and "error" in log, log)
            code, log = run()
            res.check("no CA folder at all: the server is refused", code != 0 and "error" in log, log)
        finally:
            server.terminate()
            server.wait(timeout=10)
    print(res.summary())
    return 1 if res.failed else 0


if __name__ == "__main__":
    sys.exit(main())
