#!/usr/bin/python3
"""A plain SMTP client for comparison: sends every message file of a folder (envelope in the
first two lines: sender, then recipient) on one connection and prints the seconds it took."""
import os
import smtplib
import sys
import time

folder, port = sys.argv[1], int(sys.argv[2])
messages = []
for name in sorted(os.listdir(folder)):
    with open(os.path.join(folder, name), "rb") as f:
        sender = f.readline().strip().decode()
        recipient = f.readline().strip().decode()
        messages.append((sender, recipient, f.read()))
start = time.monotonic()
with smtplib.SMTP("127.0.0.1", port) as client:
    client.ehlo("bench.local")
    for sender, recipient, wire in messages:
        client.sendmail(sender, [recipient], wire)
print("%.6f" % (time.monotonic() - start))
