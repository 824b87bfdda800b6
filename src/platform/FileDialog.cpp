/*
 * Asks for a file name through the automation layer first and through Qt's dialogs if no answer
 * comes from there. Both public functions share Run, where a save name from either source gets the
 * default extension and an open name is returned as chosen.
 */
#include "platform/FileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/Automation.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/WndWidget.h"

namespace platform {
namespace {

// "A (*.a)|*.a|B (*.b)|*.b||" -> "A (*.a);;B (*.b)", using each pair's pattern.
QString QtFilter(const std::string& filter) {
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    // Walks label and pattern pairs. "A (*.a)|*.a||" splits into four parts, the last two empty,
    // so the loop stops at the empty label.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        // Qt separates the patterns of one filter with spaces, not semicolons.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<std::string> Run(bool open, const FileDialogOptions& options, Wnd* owner) {
    FileDialogCall call{open, options.filter, options.defaultExt, options.initialName, options.overwritePrompt,
                        options.hideReadOnly};
    if (auto answer = Automation::FileDialog(call)) {
        // The outer optional says whether automation answered at all; an empty inner one is a
        // cancelled dialog.
        if (!*answer) return std::nullopt;
        return open ? **answer : WithDefaultExtension(**answer, options.defaultExt);
    }
    QWidget* parent = owner ? owner->Widget() : nullptr;
    const QString initial = ToQString(options.initialName);
    QFileDialog::Options qtOptions;
    if (!options.overwritePrompt) qtOptions |= QFileDialog::DontConfirmOverwrite;
    const QString chosen = open ? QFileDialog::getOpenFileName(parent, QString(), initial, QtFilter(options.filter), nullptr, qtOptions)
                                : QFileDialog::getSaveFileName(parent, QString(), initial, QtFilter(options.filter), nullptr, qtOptions);
    if (chosen.isEmpty()) return std::nullopt;
    const std::string path = FromQString(chosen);
    return open ? path : WithDefaultExtension(path, options.defaultExt);
}

}  // namespace

std::string WithDefaultExtension(const std::string& path, const std::string& defaultExt) {
    if (defaultExt.empty()) return path;
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.find_last_of('.');
    // Only a dot after the last separator counts: "a.b/name" still gets the extension, while
    // "name." is left alone.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path;
    return path + "." + defaultExt;
}

std::optional<std::string> GetOpenFileName(const FileDialogOptions& options, Wnd* owner) { return Run(true, options, owner); }

std::optional<std::string> GetSaveFileName(const FileDialogOptions& options, Wnd* owner) { return Run(false, options, owner); }

}  // namespace platform
