"""The demo site's HTTP server: static pages, a report log and a mock sign-in provider."""
