#!/usr/bin/python3
"""Loopback SMTP server for the mail tests, built on Debian's python3-aiosmtpd.

Listeners (each on a free port it picks itself):
  starttls  plain SMTP offering STARTTLS, AUTH LOGIN and PLAIN (also before TLS)
  tls       implicit TLS, AUTH LOGIN and PLAIN
  plainauth plain SMTP offering STARTTLS and AUTH PLAIN only
Every accepted message is written to OUT/NNNNNN.json with its envelope, the raw content and a
summary parsed by Python's email package. A recipient whose local part starts with "refused"
is answered "550" (a mailbox the server will not take). While the file OUT/hold exists, every
message is held before it is answered: the server writes OUT/held and answers only once OUT/hold is
gone (a reply to DATA that takes its time). The chosen ports are written to OUT/ready.json once the
listeners answer. The server stops when its standard input closes (its parent ended); an interrupt
from the terminal (Ctrl+C) is left to the parent, which then closes that input.
With --deliver MAILDIR each accepted message is also delivered into that Maildir (written to its
tmp/ folder, then renamed into new/, owned like the Maildir), so a POP3 server serving it (the test
Dovecot) hands it out at once: the whole way from sender to mailbox.
The password comes in the environment variable VELMORA_SMTP_FIXTURE_PASSWORD, never on the command
line, which every user of the machine can read.
With --introspect URL the listeners also take OAuth2 tokens (AUTH OAUTHBEARER and XOAUTH2; the
plainauth listener XOAUTH2 only), each checked at that RFC 7662 introspection address: an active
token of the user signs in; any other is refused the way RFC 7628 says, a base64 JSON error as a
334 challenge that the client must answer (XOAUTH2: an empty line, OAUTHBEARER: "AQ==") before the
final 535; a wrong answer gets a 501 instead.
With --no-summary the records leave out the parsed summary: the server then only takes the bytes
and writes a file per message, as a mail server's queue does (the benchmarks time the clients).
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import signal
import socket
import ssl
import sys
import threading
import time
import urllib.parse
import urllib.request
import warnings
import logging

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import MISSING, AuthResult, LoginPassword


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def structure_of(part):
    """The MIME tree as text: "multipart/mixed(multipart/alternative(text/plain,text/html),...)"."""
    if not part.is_multipart():
        return part.get_content_type()
    return "%s(%s)" % (part.get_content_type(), ",".join(structure_of(p) for p in part.get_payload()))


def summary_of(content):
    msg = email.message_from_bytes(content, policy=email.policy.default)
    parts = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        parts.append({
            "content_type": part.get_content_type(),
            "charset": part.get_param("charset"),
            "cte": part.get("Content-Transfer-Encoding", ""),
            "disposition": part.get_content_disposition(),
            "filename": part.get_filename(),
            "name": part.get_param("name"),
            "payload": base64.b64encode(payload).decode(),
            "text": part.get_content() if part.get_content_maintype() == "text" else None,
        })
    return {
        "header_names": [k.lower() for k in msg.keys()],
        "subject": str(msg.get("subject", "")),
        "from": str(msg.get("from", "")),
        "to": str(msg.get("to", "")),
        "to_addresses": [a.addr_spec for a in msg["to"].addresses] if msg["to"] else [],
        "from_names": [a.display_name for a in msg["from"].addresses] if msg["from"] else [],
        "x_mailer": str(msg.get("x-mailer", "")),
        "date": str(msg.get("date", "")),
        "content_type": msg.get_content_type(),
        "structure": structure_of(msg),
        "preamble": msg.preamble,
        "parts": parts,
        "defects": [type(d).__name__ for d in msg.defects],
    }


def deliver(maildir, number, content):
    """Puts one message into a Maildir the way a delivery agent does: a unique name, the whole
    file written and synced in tmp/, then renamed into new/ (readers never see half a message)."""
    owner = os.stat(maildir)
    name = "%d.M%06dP%dQ%d.velmora-smtp" % (int(time.time()), int(time.time() * 1e6) % 1000000, os.getpid(), number)
    tmp = os.path.join(maildir, "tmp", name)
    with open(tmp, "wb") as f:
        f.write(content.replace(b"\r\n", b"\n"))
        f.flush()
        os.fsync(f.fileno())
    if os.geteuid() == 0:
        os.chown(tmp, owner.st_uid, owner.st_gid)
    os.rename(tmp, os.path.join(maildir, "new", name))


class Recorder:
    def __init__(self, out, listener, counter, maildir=None, summaries=True):
        self.out = out
        self.summaries = summaries
        self.listener = listener
        self.counter = counter
        self.maildir = maildir

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("refused"):
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def hold(self):
        hold = os.path.join(self.out, "hold")
        if not os.path.exists(hold):
            return
        held = os.path.join(self.out, "held")
        open(held, "w").close()
        while os.path.exists(hold):
            await asyncio.sleep(0.02)
        if os.path.exists(held):
            os.remove(held)

    async def handle_DATA(self, server, session, envelope):
        await self.hold()
        content = envelope.original_content
        record = {
            "listener": self.listener,
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "tls": self.listener == "tls" or session.ssl is not None,
            "login": session.auth_data.login.decode() if session.authenticated and session.auth_data else "",
            "mechanism": getattr(session.auth_data, "mechanism", "") if session.authenticated else "",
            "raw": base64.b64encode(content).decode(),
        }
        if self.summaries:
            record["summary"] = summary_of(content)
        number = self.counter.next()
        path = os.path.join(self.out, "%06d.json" % number)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(path + ".tmp", path)
        if self.maildir:
            deliver(self.maildir, number, content)
        return "250 OK"


class OAuthSignIn:
    """What a successful OAuth2 AUTH leaves in the session."""
    def __init__(self, login, mechanism):
        self.login = login
        self.mechanism = mechanism


def introspect(url, token):
    data = urllib.parse.urlencode({"token": token}).encode()
    with urllib.request.urlopen(url, data, timeout=10) as answer:
        return json.load(answer)


def parse_oauth(mechanism, blob):
    """(user, token) of an XOAUTH2 or OAUTHBEARER client response, or (None, None)."""
    text = blob.decode("utf-8", "replace")
    fields = text.split("\x01")
    user = None
    if mechanism == "OAUTHBEARER":
        header = fields[0].split(",")
        if len(header) < 3 or header[0] != "n" or not header[1].startswith("a="):
            return None, None
        user = header[1][2:].replace("=2C", ",").replace("=3D", "=")
        fields = fields[1:]
    token = None
    for field in fields:
        if field.startswith("user=") and mechanism == "XOAUTH2":
            user = field[5:]
        elif field.startswith("auth=Bearer "):
            token = field[12:]
    return user, token


class OAuthRecorder(Recorder):
    def __init__(self, out, listener, counter, maildir, url):
        super().__init__(out, listener, counter, maildir)
        self.url = url

    async def auth_XOAUTH2(self, server, args):
        return await self.oauth(server, args, "XOAUTH2")

    async def auth_OAUTHBEARER(self, server, args):
        return await self.oauth(server, args, "OAUTHBEARER")

    async def oauth(self, server, args, mechanism):
        if len(args) > 1 and args[1] != "=":
            try:
                blob = base64.b64decode(args[1], validate=True)
            except Exception:
                await server.push("501 5.5.2 Can't decode base64")
                return AuthResult(success=False, handled=True)
        else:  # no initial response: an empty challenge asks for it
            blob = await server.challenge_auth("", encode_to_b64=False)
            if blob is MISSING:
                return AuthResult(success=False, handled=True)
        user, token = parse_oauth(mechanism, blob)
        answer = {}
        if token:
            loop = asyncio.get_running_loop()
            answer = await loop.run_in_executor(None, introspect, self.url, token)
        if answer.get("active") is True and user and answer.get("username") == user:
            return AuthResult(success=True, auth_data=OAuthSignIn(user.encode(), mechanism))
        error = json.dumps({"status": "invalid_token" if mechanism == "OAUTHBEARER" else "401",
                            "schemes": "bearer", "scope": "mail"})
        reply = await server.challenge_auth(error)
        if reply is MISSING:
            return AuthResult(success=False, handled=True)
        if reply != (b"\x01" if mechanism == "OAUTHBEARER" else b""):
            await server.push("501 5.7.0 Wrong answer to the error challenge")
            return AuthResult(success=False, handled=True)
        return AuthResult(success=False, handled=False)


class Counter:
    def __init__(self):
        self.value = 0
        self.lock = threading.Lock()

    def next(self):
        with self.lock:
            self.value += 1
            return self.value


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and \
            auth_data.login == user.encode() and auth_data.password == password.encode()
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return authenticate


def start(handler, port, auth, **kwargs):
    controller = Controller(handler, hostname="127.0.0.1", port=port, authenticator=auth,
                            auth_required=False, auth_require_tls=False, server_hostname="localhost",
                            ready_timeout=10, **kwargs)
    controller.start()
    return controller


def main():
    # Expected failures (refused TLS handshakes in the tests) and aiosmtpd's own deprecation
    # notices would only clutter the test output.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--deliver", help="a Maildir that also receives every accepted message")
    parser.add_argument("--introspect", help="an RFC 7662 address that checks OAuth2 tokens")
    parser.add_argument("--no-summary", action="store_true", help="records without the parsed summary")
    args = parser.parse_args()
    password = os.environ.pop("VELMORA_SMTP_FIXTURE_PASSWORD", None)
    if password is None:
        parser.error("VELMORA_SMTP_FIXTURE_PASSWORD is not set")
    signal.signal(signal.SIGINT, signal.SIG_IGN)

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    auth = make_authenticator(args.user, password)
    counter = Counter()
    controllers = []
    ports = {}
    for name, kwargs in (("starttls", {"tls_context": context}),
                         ("tls", {"ssl_context": context}),
                         ("plainauth", {"tls_context": context, "auth_exclude_mechanism": ["LOGIN", "OAUTHBEARER"]})):
        for attempt in range(20):
            port = free_port()
            recorder = OAuthRecorder(args.out, name, counter, args.deliver, args.introspect) if args.introspect \
                else Recorder(args.out, name, counter, args.deliver, not args.no_summary)
            try:
                controllers.append(start(recorder, port, auth, **kwargs))
                ports[name] = port
                break
            except Exception:  # the port was taken meanwhile: try another
                if attempt == 19:
                    raise
    with open(os.path.join(args.out, "ready.json.tmp"), "w") as f:
        json.dump(ports, f)
    os.rename(os.path.join(args.out, "ready.json.tmp"), os.path.join(args.out, "ready.json"))
    sys.stdin.read()  # until the parent closes our input or ends
    for c in controllers:
        c.stop()


if __name__ == "__main__":
    main()
