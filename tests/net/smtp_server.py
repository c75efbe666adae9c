# A loopback SMTP server for the mail tests: accepts one message and writes
# the envelope, the session's TLS and login state and the data as received to
# a file, then keeps serving until its time is up.
#   smtp_server.py PORT OUTFILE plain|tls [CERT KEY USER PASSWORD] LIFETIME
import json
import os
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

port, out, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3]
lifetime = float(sys.argv[-1])


class Handler:
    async def handle_DATA(self, server, session, envelope):
        head = {
            "from": envelope.mail_from,
            "rcpt": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "login": (session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else ""),
        }
        with open(out + ".tmp", "wb") as f:
            f.write(json.dumps(head).encode() + b"\n")
            f.write(envelope.original_content or b"")
        os.rename(out + ".tmp", out)
        return "250 OK"


kw = {}
if mode == "tls":
    cert, key, user, password = sys.argv[4:8]
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)

    def check(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
              and auth_data.password.decode() == password)
        return AuthResult(success=ok, auth_data=auth_data if ok else None)

    kw = dict(tls_context=ctx, require_starttls=True, authenticator=check, auth_require_tls=True)
controller = Controller(Handler(), hostname="127.0.0.1", port=port, data_size_limit=0, **kw)
controller.start()
print("ready", flush=True)
time.sleep(lifetime)
controller.stop()
