#!/usr/bin/python3
"""An SMTP server for tests: plain, STARTTLS required (--tls), with a login (--user/--password).

Listens on a free port of 127.0.0.1 and writes it into --port-file once it accepts connections.
Every message is kept in --folder: mail-NNN.eml as received, and mail-NNN.json as Python's own
mail parser reads it (envelope, decoded subject, body text, attachment names); the attachments
themselves go into mail-NNN/. The JSON file is written last, so it marks a complete message.
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import ssl

from aiosmtpd.smtp import SMTP, AuthResult

from listen import announce, listen_on_free_port


class Store:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "mail-%03d" % self.count)
        raw = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as out:
            out.write(raw)
        message = email.message_from_bytes(raw, policy=email.policy.default)
        os.makedirs(base, exist_ok=True)
        body, attachments, types = None, [], []
        for part in message.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            if name:
                with open(os.path.join(base, os.path.basename(name)), "wb") as out:
                    out.write(part.get_payload(decode=True))
                attachments.append(name)
                types.append(part.get_content_type())
            elif part.get_content_type() == "text/plain" and body is None:
                body = part.get_content().replace("\r\n", "\n")
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(message["from"]),
            "reply_to": str(message["reply-to"]),
            "to": str(message["to"]),
            "subject": str(message["subject"]),
            "content_type": message.get_content_type(),
            "body": body,
            "attachments": attachments,
            "attachment_types": types,
            "tls": session.ssl is not None,
            "login": session.login_data.decode() if session.login_data else None,
        }
        with open(base + ".tmp", "w", encoding="utf-8") as out:
            json.dump(info, out, ensure_ascii=False)
        os.replace(base + ".tmp", base + ".json")
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)

    context = None
    if args.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.tls[0], args.tls[1])

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login == args.user.encode() and
              auth_data.password == args.password.encode())
        # handled=False: the server answers 535 itself (else the client waits for an answer).
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    handler = Store(args.folder)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return SMTP(handler, hostname="localhost", tls_context=context,
                    require_starttls=context is not None,
                    auth_required=args.user is not None,
                    auth_require_tls=context is not None,
                    authenticator=authenticator if args.user else None)

    listener = listen_on_free_port()
    loop.run_until_complete(loop.create_server(factory, sock=listener))
    announce(args.port_file, listener)
    loop.run_forever()


if __name__ == "__main__":
    main()
