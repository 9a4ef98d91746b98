"""Throw-away certificates, made with openssl on first use."""

import hashlib
import shutil
import ssl
import struct
import subprocess
import tempfile
from pathlib import Path

_ROOT_STORE = r"HKEY_LOCAL_MACHINE\Software\Microsoft\SystemCertificates\Root\Certificates"
_CERTIFICATE_PROPERTY = 32

# Wine compares a host with the DNS names only, so the address is given as one too.
_LOOPBACK_SERVER = (
    "subjectAltName=DNS:localhost,DNS:127.0.0.1,IP:127.0.0.1",
    "extendedKeyUsage=serverAuth",
)


class Certificates:
    """A root that Windows trusts once root.reg is imported, and one that it never hears of."""

    def __init__(self, folder):
        self._folder = folder.resolve()
        if (folder / "root.reg").exists():
            return
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        self._make("root", "Test Root")
        self._make("unknown_root", "Unknown Root")
        self._make("trusted", "localhost", "root", _LOOPBACK_SERVER)
        self._make("untrusted", "localhost", "unknown_root", _LOOPBACK_SERVER)
        self._write_root_for_registry()

    def server_context(self, trusted):
        stem = self._folder / ("trusted" if trusted else "untrusted")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(f"{stem}.pem", f"{stem}.key")
        return context

    def sign(self, image, publisher):
        """A Windows program or library with the publisher's signature, under the trusted root."""
        with tempfile.TemporaryDirectory(dir=self._folder) as scratch:
            signer, unsigned, signed = (Path(scratch, name) for name in ("signer", "in", "out"))
            self._make(signer, publisher, "root", ["extendedKeyUsage=codeSigning"])
            unsigned.write_bytes(image)
            command = ["osslsigncode", "sign", "-certs", f"{signer}.pem", "-key", f"{signer}.key"]
            command += ["-n", "Test Build", "-i", "https://example.com/build"]
            command += ["-in", unsigned, "-out", signed]
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            return signed.read_bytes()

    def _make(self, name, subject, issuer=None, extensions=()):
        command = ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-noenc", "-days", "3650"]
        command += ["-subj", f"/CN={subject}", "-keyout", f"{name}.key", "-out", f"{name}.pem"]
        if issuer:
            command += ["-CA", f"{issuer}.pem", "-CAkey", f"{issuer}.key"]
            command += ["-addext", "basicConstraints=CA:FALSE"]
        for extension in extensions:
            command += ["-addext", extension]
        subprocess.run(command, cwd=self._folder, check=True)

    def _write_root_for_registry(self):
        der = ssl.PEM_cert_to_DER_cert((self._folder / "root.pem").read_text())
        blob = struct.pack("<III", _CERTIFICATE_PROPERTY, 1, len(der)) + der
        key = f"{_ROOT_STORE}\\{hashlib.sha1(der).hexdigest().upper()}"
        text = f'REGEDIT4\n\n[{key}]\n"Blob"=hex:{blob.hex(",")}\n'
        (self._folder / "root.reg").write_text(text)
