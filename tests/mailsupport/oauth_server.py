#!/usr/bin/python3
"""Loopback OAuth2 authorization server for the mail tests (Python's http.server).

  GET  /authorize   the authorization endpoint: checks the client, the redirect address (loopback
                    only) and the PKCE challenge (S256 only), approves at once and redirects to the
                    redirect address with a one-time code and the state, as a browser would follow
  POST /token       grant_type=authorization_code (code, redirect_uri, client_id, code_verifier
                    checked against the challenge) or grant_type=refresh_token: answers access
                    tokens that live --lifetime seconds and, for a code, a refresh token; with
                    --rotate a refresh also hands out a new refresh token and the old one stops
                    working (as providers that rotate refresh tokens do)
  POST /revoke      token=...: withdraws the whole grant (its refresh token and access tokens)
  POST /introspect  token=...: RFC 7662 answer {"active", "username", "scope", "exp", "client_id"}
  POST /control     lifetime=N: access tokens issued from now on live N seconds
  GET  /stats       counts of what happened, for the tests to check
A client secret given with --secret is required at /token. The server writes its port to
OUT/ready.json and stops when its standard input closes.
"""
import argparse
import base64
import hashlib
import json
import os
import secrets
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
STATE = {"codes": {}, "grants": {}, "access": {}, "stats": {
    "authorize": 0, "code_grants": 0, "refresh_grants": 0, "refused": 0, "introspections": 0,
    "active_answers": 0, "revocations": 0, "pkce_failures": 0}}


def count(name):
    STATE["stats"][name] += 1


class Handler(BaseHTTPRequestHandler):
    server_version = "VelmoraTestOAuth/1"

    def log_message(self, *args):  # quiet; never logs a token
        pass

    def reply(self, code, body=None, headers=None):
        data = json.dumps(body).encode() if body is not None else b""
        self.send_response(code)
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        if body is not None:
            self.send_header("Content-Type", "application/json")
            self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def form(self):
        length = int(self.headers.get("Content-Length", "0"))
        return {k: v[0] for k, v in urllib.parse.parse_qs(self.rfile.read(length).decode()).items()}

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/authorize":
            return self.authorize({k: v[0] for k, v in urllib.parse.parse_qs(url.query).items()})
        if url.path == "/stats":
            with LOCK:
                return self.reply(200, dict(STATE["stats"]))
        self.reply(404, {"error": "not_found"})

    def do_POST(self):
        path = urllib.parse.urlsplit(self.path).path
        form = self.form()
        with LOCK:
            if path == "/token":
                return self.token(form)
            if path == "/revoke":
                return self.revoke(form)
            if path == "/introspect":
                return self.introspect(form)
            if path == "/control":
                self.server.options.lifetime = int(form.get("lifetime", self.server.options.lifetime))
                return self.reply(200, {"lifetime": self.server.options.lifetime})
        self.reply(404, {"error": "not_found"})

    def authorize(self, q):
        opts = self.server.options
        redirect = q.get("redirect_uri", "")
        host = urllib.parse.urlsplit(redirect).hostname
        if q.get("client_id") != opts.client or host not in ("127.0.0.1", "::1", "localhost"):
            return self.reply(400, {"error": "invalid_request"})
        if q.get("response_type") != "code" or q.get("code_challenge_method") != "S256" or not q.get("code_challenge"):
            return self.redirect(redirect, {"error": "invalid_request", "state": q.get("state", "")})
        code = secrets.token_urlsafe(24)
        with LOCK:
            count("authorize")
            STATE["codes"][code] = {"challenge": q["code_challenge"], "redirect": redirect,
                                    "scope": q.get("scope", "")}
        self.redirect(redirect, {"code": code, "state": q.get("state", "")})

    def redirect(self, target, params):
        sep = "&" if "?" in target else "?"
        self.reply(302, None, {"Location": target + sep + urllib.parse.urlencode(params)})

    def issue(self, grant_id):
        opts = self.server.options
        token = "at-" + secrets.token_urlsafe(opts.token_bytes)
        STATE["access"][token] = {"grant": grant_id, "exp": time.time() + opts.lifetime}
        return token

    def refuse(self, error):
        count("refused")
        self.reply(400, {"error": error})

    def token(self, f):
        opts = self.server.options
        if f.get("client_id") != opts.client or (opts.secret and f.get("client_secret") != opts.secret):
            return self.refuse("invalid_client")
        kind = f.get("grant_type")
        if kind == "authorization_code":
            entry = STATE["codes"].pop(f.get("code", ""), None)  # a code is good once
            if entry is None or entry["redirect"] != f.get("redirect_uri"):
                return self.refuse("invalid_grant")
            verifier = f.get("code_verifier", "").encode()
            challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier).digest()).rstrip(b"=").decode()
            if challenge != entry["challenge"]:
                count("pkce_failures")
                return self.refuse("invalid_grant")
            grant_id = secrets.token_hex(8)
            refresh = "rt-" + secrets.token_urlsafe(24)
            STATE["grants"][grant_id] = {"refresh": refresh, "scope": entry["scope"], "active": True}
            count("code_grants")
            return self.reply(200, {"access_token": self.issue(grant_id), "token_type": "Bearer",
                                    "expires_in": opts.lifetime, "refresh_token": refresh,
                                    "scope": entry["scope"]})
        if kind == "refresh_token":
            for grant_id, g in STATE["grants"].items():
                if g["refresh"] == f.get("refresh_token") and g["active"]:
                    count("refresh_grants")
                    answer = {"access_token": self.issue(grant_id), "token_type": "Bearer",
                              "expires_in": opts.lifetime, "scope": g["scope"]}
                    if opts.rotate:
                        g["refresh"] = "rt-" + secrets.token_urlsafe(24)
                        answer["refresh_token"] = g["refresh"]
                    return self.reply(200, answer)
            return self.refuse("invalid_grant")
        self.refuse("unsupported_grant_type")

    def revoke(self, f):
        token = f.get("token", "")
        for grant_id, g in STATE["grants"].items():
            at = STATE["access"].get(token)
            if g["refresh"] == token or (at and at["grant"] == grant_id):
                g["active"] = False
                count("revocations")
        self.reply(200, {})

    def introspect(self, f):
        count("introspections")
        at = STATE["access"].get(f.get("token", ""))
        g = STATE["grants"].get(at["grant"]) if at else None
        if not at or not g or not g["active"] or at["exp"] <= time.time():
            return self.reply(200, {"active": False})
        count("active_answers")
        self.reply(200, {"active": True, "username": self.server.options.user, "scope": g["scope"],
                         "exp": int(at["exp"]), "client_id": self.server.options.client})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--secret", default="")
    parser.add_argument("--user", required=True)
    parser.add_argument("--lifetime", type=int, default=3600)
    parser.add_argument("--token-bytes", type=int, default=32)
    parser.add_argument("--rotate", action="store_true", help="every refresh renews the refresh token")
    options = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.options = options
    threading.Thread(target=server.serve_forever, daemon=True).start()
    ready = os.path.join(options.out, "ready.json")
    with open(ready + ".tmp", "w") as f:
        json.dump({"port": server.server_address[1]}, f)
    os.rename(ready + ".tmp", ready)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
