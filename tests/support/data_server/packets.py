"""The wire format, as far as a server needs it. Shares nothing with the add-in's own codec."""

import struct
from datetime import datetime, timedelta

CODE_PAGE = "cp1252"

# Field ids.
_ERROR_TEXT, _ROW_COUNT, _VALUES, _SQL, _COLUMN_NAME = 1, 7, 9, 19, 20
_ANSWER, _ANSWER_TYPE = 110, 111

# Types of a pinboard's answer.
_OTHER_ANSWER, _INTEGER_ANSWER, _MONEY_ANSWER = 0, 4, 2308

# Codes of the values in a column.
_U8, _U16, _I32, _I64, _DOUBLE, _MONEY, _DATE = 1, 2, 4, 8, 16, 17, 18
_LONG_TEXT, _EMPTY_TEXT, _SHORT_TEXT, _NULL = 32, 33, 34, 253
_INTEGERS_WITHOUT_PAYLOAD = {0: b"\x13", 1: b"\x14", -1: b"\x15"}

_HEADER = struct.Struct("<4sI")
_DAY_ZERO = datetime(1899, 12, 30)


class Money(float):
    def units(self):
        return round(self * 10000)


def sql_of(request):
    """The text of an SQL request, where it is the first field. Empty for any other bytes."""
    if len(request) < _HEADER.size or _HEADER.unpack_from(request) != (b"SQL1", len(request)):
        return ""
    fields = request[_HEADER.size :]
    length_size = {(ord("t"), _SQL): 1, (ord("s"), _SQL): 4}.get(tuple(fields[:2]))
    if not length_size:
        return ""
    start = 2 + length_size
    length = int.from_bytes(fields[2:start], "little")
    return fields[start : start + length].decode(CODE_PAGE, "replace")


def table_reply(names, rows):
    blocks = (
        _packet(
            b"DATC",
            _integer_field(_ROW_COUNT, len(rows)),
            _bytes_field(b"r", _VALUES, b"".join([_compact(row[column]) for row in rows])),
            _text_field(_COLUMN_NAME, name),
        )
        for column, name in enumerate(names)
    )
    return _packet(b"DATS", *(b"+" + block for block in blocks))


def error_reply(message):
    return _packet(b"QERR", _text_field(_ERROR_TEXT, message))


def pinboard_reply(value):
    if isinstance(value, Money):
        field, kind = struct.pack("<cBq", b"I", _ANSWER, value.units()), _MONEY_ANSWER
    elif isinstance(value, int):
        field, kind = _integer_field(_ANSWER, value), _INTEGER_ANSWER
    elif isinstance(value, float):
        field, kind = struct.pack("<cBd", b"i", _ANSWER, value), _OTHER_ANSWER
    else:
        field, kind = _text_field(_ANSWER, value or ""), _OTHER_ANSWER
    return _packet(b"PINR", field, _integer_field(_ANSWER_TYPE, kind))


def _packet(verb, *fields):
    return b"".join([_HEADER.pack(verb, _HEADER.size + sum(map(len, fields))), *fields])


def _integer_field(field_id, number):
    return struct.pack("<cBi", b"E", field_id, number)


def _bytes_field(field_type, field_id, data):
    return struct.pack("<cBI", field_type, field_id, len(data)) + data


def _text_field(field_id, text):
    return _bytes_field(b"s", field_id, text.encode(CODE_PAGE, "replace"))


def _compact_integer(number):
    if number in _INTEGERS_WITHOUT_PAYLOAD:
        return _INTEGERS_WITHOUT_PAYLOAD[number]
    if 0 <= number < 2**8:
        return struct.pack("<BB", _U8, number)
    if 0 <= number < 2**16:
        return struct.pack("<BH", _U16, number)
    if -(2**31) <= number < 2**31:
        return struct.pack("<Bi", _I32, number)
    return struct.pack("<Bq", _I64, number)


def _compact_bytes(data):
    if not data:
        return bytes([_EMPTY_TEXT])
    if len(data) < 2**8:
        return struct.pack("<BB", _SHORT_TEXT, len(data)) + data
    return struct.pack("<BI", _LONG_TEXT, len(data)) + data


_COMPACT_BY_TYPE = {
    type(None): lambda _: bytes([_NULL]),
    int: _compact_integer,
    float: lambda number: struct.pack("<Bd", _DOUBLE, number),
    Money: lambda amount: struct.pack("<Bq", _MONEY, amount.units()),
    datetime: lambda moment: struct.pack("<Bd", _DATE, (moment - _DAY_ZERO) / timedelta(days=1)),
    str: lambda text: _compact_bytes(text.encode(CODE_PAGE, "replace")),
    bytes: _compact_bytes,
}


def _compact(value):
    return _COMPACT_BY_TYPE[type(value)](value)
