#pragma once

#include <webkit/webkit.h>

#include <string>

#include "gtk/glib_ownership.hpp"
#include "webshell/backend/backend.hpp"

namespace webshell::gtk {

// Takes the downloads of one web view, and only those the page gate allows (a page granted
// commands, and a file of such a page, started by such a page): each lands under a new name in the user's
// download folder and is announced by a desktop notification whose click opens that folder. Every other
// download is cancelled before anything is written; so is one that belongs to no web view.
// An answer a frame navigated to becomes a download only when that frame's page is permitted
// too (its request names it as the referrer; a frame that hides it gets no download).
class DownloadGuard {
 public:
  DownloadGuard(WebKitWebView* view, std::string window_label, BackendHost& host);
  ~DownloadGuard();
  DownloadGuard(const DownloadGuard&) = delete;
  DownloadGuard& operator=(const DownloadGuard&) = delete;

 private:
  static void on_started(WebKitNetworkSession* session, WebKitDownload* download, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);

  ObjectRef<WebKitWebView> view_;
  ObjectRef<WebKitNetworkSession> session_;
  std::string window_label_;
  BackendHost& host_;  // the application's, which outlives its windows
  gulong handler_ = 0;
  gulong policy_handler_ = 0;
};

// Cancels the downloads still coming in and removes what was written of them: the shell is
// ending, and the engine's working files would stay behind in the download folder.
void end_downloads_in_progress();

// Removes what downloads of earlier runs that ended without their clean-up (a crash, a kill)
// left in the download folder; downloads that another copy of the shell writes now stay.
void remove_download_leftovers();

}  // namespace webshell::gtk
