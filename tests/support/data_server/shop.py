"""The sample shop on SQLite. Any thread may call it."""

import re
import sqlite3
import threading
from datetime import date, datetime, timedelta
from pathlib import Path

import packets

sqlite3.register_converter("money", packets.Money)
sqlite3.register_converter("datetime", lambda text: datetime.fromisoformat(text.decode()))
# SQLite keeps no NaN, so a column declared nanable holds the text 'nan' for it.
sqlite3.register_converter("nanable", float)

_DATE_FUNCTION = re.compile(r"vek\$date\((yesterday|today|tomorrow)\)", re.IGNORECASE)
_DAYS_FROM_TODAY = {"yesterday": -1, "today": 0, "tomorrow": 1}


class Shop:
    def __init__(self, products, customers):
        self._today = date.today()  # Stays, so that midnight does not upset a test.
        self._lock = threading.Lock()
        self._replies = {}
        self._database = sqlite3.connect(
            ":memory:",
            detect_types=sqlite3.PARSE_DECLTYPES,
            isolation_level=None,
            check_same_thread=False,
        )
        sizes = {"products": products, "customers": customers, "today": str(self._today)}
        for statement in _statements(Path(__file__).with_name("shop.sql").read_text()):
            self._database.execute(statement, sizes)

    def execute(self, script):
        """Runs statements that may change the shop. Gives the rows of the last."""
        with self._lock:
            self._replies.clear()
            return [self._run(statement).fetchall() for statement in _statements(script)][-1]

    def value(self, sql, *parameters):
        """The first value of the first row, or None."""
        with self._lock:
            row = self._run(sql, parameters).fetchone()
        return row[0] if row else None

    def reply_to(self, sql):
        """The reply packet. It is kept, because encoding a million rows takes seconds."""
        with self._lock:
            if sql not in self._replies:
                self._replies[sql] = self._encode_reply(sql)
            return self._replies[sql]

    def _encode_reply(self, sql):
        try:
            cursor = self._run(sql)
            names = [column[0] for column in cursor.description or ()]
            return packets.table_reply(names, cursor.fetchall())
        except (sqlite3.Error, ValueError) as error:
            return packets.error_reply(str(error))

    def _run(self, sql, parameters=()):
        return self._database.execute(_DATE_FUNCTION.sub(self._date_literal, sql), parameters)

    def _date_literal(self, call):
        return f"'{self._today + timedelta(days=_DAYS_FROM_TODAY[call[1].lower()])}'"


def _statements(script):
    statement = ""
    for piece in script.strip().removesuffix(";").split(";"):
        statement += piece + ";"
        if sqlite3.complete_statement(statement):
            yield statement
            statement = ""
    if statement:
        yield statement
