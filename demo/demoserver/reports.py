"""What the dashboard reports about itself, kept in memory for tests to read back."""

import threading


class ReportLog:
    """Reports in arrival order; shared by the server's request threads."""

    def __init__(self):
        self._entries = []
        self._lock = threading.Lock()

    def add(self, report, user_agent):
        with self._lock:
            self._entries.append({"report": report, "userAgent": user_agent})

    def entries(self):
        with self._lock:
            return list(self._entries)
