/*
 * Fills a GTK about dialog from the given information, falling back to package data for name,
 * version, comments and authors, then presents it without waiting for it to close.
 */
#include "gtk/application/about_dialog.hpp"

#include <string>
#include <vector>

namespace webshell::gtk {

void show_about_dialog(GtkWindow* parent, const PackageInfo& package, const AboutInfo& info) {
  GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  gtk_about_dialog_set_program_name(dialog, info.name.value_or(package.name).c_str());
  gtk_about_dialog_set_version(dialog, info.version.value_or(package.version.to_string()).c_str());
  // An explicitly empty comment still overrides the package description, so no comments are set.
  std::string comments = info.comments.value_or(package.description);
  if (!comments.empty()) gtk_about_dialog_set_comments(dialog, comments.c_str());

  std::vector<std::string> authors = info.authors.value_or(package.authors);
  if (!authors.empty()) {
    std::vector<const char*> names;
    // These pointers borrow from `authors`, which must stay unchanged until GTK has copied the
    // null-terminated array.
    for (const std::string& a : authors) names.push_back(a.c_str());
    names.push_back(nullptr);
    gtk_about_dialog_set_authors(dialog, names.data());
  }
  if (info.copyright) gtk_about_dialog_set_copyright(dialog, info.copyright->c_str());
  if (info.license) gtk_about_dialog_set_license(dialog, info.license->c_str());
  if (info.website) gtk_about_dialog_set_website(dialog, info.website->c_str());
  if (info.website_label) gtk_about_dialog_set_website_label(dialog, info.website_label->c_str());

  if (parent != nullptr) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  }
  // Closing then destroys the window instead of hiding it; no pointer to it is kept here for
  // reuse.
  gtk_window_set_hide_on_close(GTK_WINDOW(dialog), FALSE);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace webshell::gtk
