"""What a data server answers when no test interferes."""

import base64
import json
from http import HTTPStatus
from urllib.parse import parse_qsl

import packets
import pinboards
from http_host import Response


class Routes:
    def __init__(self, shop, user, password, binary_pinboards):
        self._shop = shop
        self._binary_pinboards = binary_pinboards
        login = f"{user}:{password}".encode()  # UTF-8, as the profiles and the pages hold it.
        self._credentials = base64.b64encode(login).decode() if user else None

    def answer(self, request):
        path, _, query = request.target.partition("?")
        if not path.startswith("/OpenApi"):
            return Response(HTTPStatus.NOT_FOUND)
        if not self._is_authorized(request):
            challenge = 'WWW-Authenticate: Basic realm="shop"'
            return Response(HTTPStatus.UNAUTHORIZED, b"Unauthorized", [challenge])
        if (request.method, path) == ("POST", "/OpenApi2/Proxyb/SQL1"):
            return self._query(request.sql)
        if (request.method, path) == ("GET", "/OpenApi/Pinboard"):
            return self._pinboard(dict(parse_qsl(query, encoding=packets.CODE_PAGE)))
        return Response(HTTPStatus.NOT_FOUND)

    def _is_authorized(self, request):
        if not self._credentials:
            return True
        scheme, _, credentials = request.headers.get("authorization", "").partition(" ")
        return (scheme.lower(), credentials) == ("basic", self._credentials)

    def _query(self, sql):
        return _packet(self._shop.reply_to(sql) if sql else packets.error_reply("No SQL text"))

    def _pinboard(self, parameters):
        try:
            value = pinboards.evaluate(self._shop, parameters.pop("name", ""), parameters)
        except (pinboards.UnknownPinboard, ValueError) as error:
            return _json({"error": str(error)}, HTTPStatus.NOT_FOUND)
        if self._binary_pinboards:
            return _packet(packets.pinboard_reply(value))
        return _json({"data": {"Result": value}})


def _packet(packet):
    return Response(HTTPStatus.OK, packet, ["Content-Type: application/vnd.quorvanta.zarn"])


def _json(document, status=HTTPStatus.OK):
    body = json.dumps(document, ensure_ascii=False).encode()
    return Response(status, body, ["Content-Type: application/json"])
