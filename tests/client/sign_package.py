#!/usr/bin/env python3
"""Signed test packages for the package-verification tests.

Makes two throw-away code-signing certificates (valid for a few days) with the openssl tool: the
publisher's and another one. Signs a copy of an unsigned program with each through osslsigncode
and writes beside them a copy of the publisher's whose code was changed after signing, and the
publisher's pin: SHA-256 of its certificate's public key (DER SubjectPublicKeyInfo) as 64
hexadecimal digits. When either tool is missing it writes nothing and the tests that need the
files skip (fail in continuous integration, CI=true).

Usage: sign_package.py UNSIGNED_EXE OUTPUT_FOLDER
Writes: signed-installer.exe, tampered-installer.exe, package-signer.der, package-signer.pin,
        other-signed-installer.exe, other-signer.der
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

TOOL_TIMEOUT = 60


def run(*args, cwd):
    subprocess.run(args, cwd=cwd, check=True, timeout=TOOL_TIMEOUT,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    unsigned, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    names = ["signed-installer.exe", "tampered-installer.exe", "package-signer.der", "package-signer.pin",
             "other-signed-installer.exe", "other-signer.der"]
    for name in names:
        if os.path.exists(os.path.join(out, name)):
            os.remove(os.path.join(out, name))
    if not shutil.which("openssl") or not shutil.which("osslsigncode"):
        print("sign_package: openssl or osslsigncode missing; the signature tests will skip (and fail in CI)")
        return
    with tempfile.TemporaryDirectory(prefix="quarrow-sign-") as folder:
        for signer, name in (("signer", "Quarrow Test Package Signer"), ("other", "Quarrow Test Other Publisher")):
            run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", signer + ".key",
                "-out", signer + ".pem", "-subj", "/CN=" + name, "-days", "7",
                "-addext", "basicConstraints=critical,CA:FALSE",
                "-addext", "keyUsage=critical,digitalSignature",
                "-addext", "extendedKeyUsage=codeSigning", cwd=folder)
            run("openssl", "x509", "-in", signer + ".pem", "-outform", "DER", "-out", signer + ".der", cwd=folder)
            run("osslsigncode", "sign", "-certs", signer + ".pem", "-key", signer + ".key", "-h", "sha256",
                "-in", unsigned, "-out", signer + "-signed.exe", cwd=folder)
        os.rename(os.path.join(folder, "signer-signed.exe"), os.path.join(folder, "signed.exe"))
        public_key = subprocess.run(["openssl", "pkey", "-in", "signer.key", "-pubout", "-outform", "DER"],
                                    cwd=folder, check=True, timeout=TOOL_TIMEOUT, capture_output=True).stdout
        with open(os.path.join(out, "package-signer.pin"), "w") as f:
            f.write(hashlib.sha256(public_key).hexdigest())
        shutil.copy(os.path.join(folder, "other.der"), os.path.join(out, "other-signer.der"))
        shutil.copy(os.path.join(folder, "other-signed.exe"), os.path.join(out, "other-signed-installer.exe"))
        with open(os.path.join(folder, "signed.exe"), "rb") as f:
            signed = f.read()
        # One byte in the middle of the signed image: covered by the signature's digest.
        tampered = bytearray(signed)
        tampered[os.path.getsize(unsigned) // 2] ^= 0xFF
        shutil.copy(os.path.join(folder, "signer.der"), os.path.join(out, "package-signer.der"))
        with open(os.path.join(out, "tampered-installer.exe"), "wb") as f:
            f.write(tampered)
        with open(os.path.join(out, "signed-installer.exe"), "wb") as f:
            f.write(signed)


if __name__ == "__main__":
    main()
