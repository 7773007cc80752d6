#include "MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "Application.h"

namespace {
// Runs an edit command, named like the bar's items, on the focused text control.
bool EditCommand(const QString& name, bool run)
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (name == QLatin1String("EditUndo")) { if (run) line->undo(); return line->isUndoAvailable(); }
        if (name == QLatin1String("EditCut")) { if (run) line->cut(); return line->hasSelectedText(); }
        if (name == QLatin1String("EditCopy")) { if (run) line->copy(); return line->hasSelectedText(); }
        if (name == QLatin1String("EditPaste")) { if (run) line->paste(); return true; }
        if (name == QLatin1String("EditClear")) { if (run) line->del(); return line->hasSelectedText(); }
        if (name == QLatin1String("EditSelectAll")) { if (run) line->selectAll(); return !line->text().isEmpty(); }
        return false;
    }
    auto apply = [&](auto* edit) {
        if (name == QLatin1String("EditUndo")) { if (run) edit->undo(); return true; }
        if (name == QLatin1String("EditCut")) { if (run) edit->cut(); return true; }
        if (name == QLatin1String("EditCopy")) { if (run) edit->copy(); return true; }
        if (name == QLatin1String("EditPaste")) { if (run) edit->paste(); return true; }
        if (name == QLatin1String("EditClear")) { if (run) edit->textCursor().removeSelectedText(); return true; }
        if (name == QLatin1String("EditSelectAll")) { if (run) edit->selectAll(); return true; }
        return false;
    };
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return apply(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return apply(plain);
    return false;
}

QKeySequence ToKeySequence(const QString& shortcut)
{
    QString s = shortcut;
    s.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
    return QKeySequence(s);
}
}

MenuItem::MenuItem() = default;
MenuItem::~MenuItem() = default;

void MenuItem::Append(std::shared_ptr<MenuItem> item)
{
    mChildren.push_back(std::move(item));
}

std::shared_ptr<MenuItem> MenuItem::Item(int index) const
{
    return index >= 0 && size_t(index) < mChildren.size() ? mChildren[size_t(index)] : nullptr;
}

std::shared_ptr<MenuItem> MenuItem::Child(const QString& name) const
{
    for (const auto& c : mChildren)
        if (c->Name == name)
            return c;
    return nullptr;
}

void MenuItem::Choose()
{
    if (!AutoEnable || Applies())
        EditCommand(Name, true);
}

bool MenuItem::Applies() const
{
    return EditCommand(Name, false);
}

void QuitMenuItem::Choose()
{
    Quit(0);
}

void MenuBar::AttachTo(QWidget* window)
{
    if (!window || window->property("zentriloMenuBar").toBool())
        return;
    window->setProperty("zentriloMenuBar", true);
    for (int m = 0; m < Count(); ++m) {
        auto menu = Item(m);
        for (int i = 0; i < menu->Count(); ++i) {
            std::weak_ptr<MenuItem> weak = menu->Item(i);
            auto item = weak.lock();
            if (item->Text == QLatin1String("-") || item->KeyboardShortcut.isEmpty())
                continue;
            auto* action = new QAction(item->Text, window);
            action->setShortcut(ToKeySequence(item->KeyboardShortcut));
            // Edit shortcuts go to the focused text control first; the bar's action only
            // serves where that control has no binding of its own.
            action->setShortcutContext(Qt::WindowShortcut);
            QObject::connect(action, &QAction::triggered, window, [weak] {
                if (auto it = weak.lock())
                    it->Choose();
            });
            window->addAction(action);
        }
    }
}
