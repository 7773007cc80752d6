#include "Listbox.h"

#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <cmath>

#include "KeyText.h"

namespace {
// Rows sort by their text, letter case aside (ties in case order); equal rows keep their order.
class ListboxItem : public QTreeWidgetItem {
public:
    ListboxItem() = default;

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QString a = text(column);
        const QString b = other.text(column);
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
    }
};

struct ColumnWidth {
    double value = 0;
    bool percent = false;
};
}

class ListboxView;

struct Listbox::Impl {
    ListboxView* view = nullptr;
    std::vector<int> types;
    std::vector<ColumnWidth> widths;
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    // The editors that are open, with the cell each edits.
    QHash<QWidget*, QPersistentModelIndex> editors;
};

class ListboxDelegate : public QStyledItemDelegate {
public:
    ListboxDelegate(Listbox* owner, QObject* parent) : QStyledItemDelegate(parent), mOwner(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            Listbox* owner = mOwner;
            owner->d->editors.insert(editor, QPersistentModelIndex(index));
            QObject::connect(editor, &QObject::destroyed, editor, [owner, editor] {
                owner->d->editors.remove(editor);
            });
        }
        return editor;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* editor = qobject_cast<QWidget*>(object);
            auto it = mOwner->d->editors.constFind(editor);
            if (it != mOwner->d->editors.constEnd() && it.value().isValid()) {
                const QPersistentModelIndex index = it.value();
                if (mOwner->Event_CellKeyDown(index.row(), index.column(),
                                              KeyText(*static_cast<QKeyEvent*>(event))))
                    return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    Listbox* mOwner;
};

class ListboxView : public QTreeWidget {
public:
    explicit ListboxView(Listbox* owner) : mOwner(owner)
    {
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed);
        setDragDropMode(QAbstractItemView::NoDragDrop);
        setDragEnabled(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSortingEnabled(false);
        header()->setSectionsMovable(false);
        header()->setSectionsClickable(true);
        header()->setSortIndicatorShown(false);
        header()->setStretchLastSection(false);
        header()->setSectionResizeMode(QHeaderView::Fixed);
        setItemDelegate(new ListboxDelegate(owner, this));
    }

    using QTreeWidget::edit;

    void Finish(QWidget* editor)
    {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    void ApplyWidths();

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        auto it = mOwner->d->editors.find(editor);
        if (it == mOwner->d->editors.end()) {
            QTreeWidget::closeEditor(editor, hint);
            return;
        }
        const QPersistentModelIndex index = it.value();
        mOwner->d->editors.erase(it);
        QTreeWidget::closeEditor(editor, hint);
        if (index.isValid())
            mOwner->Event_CellLostFocus(index.row(), index.column());
    }

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // The program may open any cell; the user only the cells of editable columns.
        if (trigger != QAbstractItemView::AllEditTriggers && index.isValid() &&
            mOwner->ColumnType(index.column()) != Listbox::TypeEditable)
            return false;
        return QTreeWidget::edit(index, trigger, event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A click below the rows selects none.
        if (!indexAt(event->position().toPoint()).isValid()) {
            clearSelection();
            event->accept();
            return;
        }
        QTreeWidget::mousePressEvent(event);
    }

    bool viewportEvent(QEvent* event) override
    {
        const bool result = QTreeWidget::viewportEvent(event);
        if (event->type() == QEvent::Resize)
            ApplyWidths();
        return result;
    }

private:
    Listbox* mOwner;
};

void ListboxView::ApplyWidths()
{
    const int count = columnCount();
    const int total = viewport()->width();
    int used = 0;
    for (int i = 0; i < count; ++i) {
        int w;
        if (i == count - 1) {
            w = std::max(0, total - used);
        } else if (size_t(i) < mOwner->d->widths.size()) {
            const ColumnWidth& cw = mOwner->d->widths[size_t(i)];
            w = int(std::lround(cw.percent ? cw.value * total / 100.0 : cw.value));
        } else {
            w = count > 0 ? total / count : 0;
        }
        header()->resizeSection(i, w);
        used += w;
    }
}

Listbox::Listbox(int columnCount) : Control(new ListboxView(this)), d(std::make_unique<Impl>())
{
    d->view = static_cast<ListboxView*>(NativeWidget());
    SetColumnCount(columnCount);
    QObject::connect(d->view->header(), &QHeaderView::sectionClicked, d->view, [this](int column) {
        if (column == d->sortColumn) {
            d->sortOrder = d->sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        } else {
            d->sortColumn = column;
            d->sortOrder = Qt::AscendingOrder;
        }
        d->view->header()->setSortIndicatorShown(true);
        Sort();
    });
    QObject::connect(d->view, &QTreeWidget::itemSelectionChanged, d->view, [this] { Event_Change(); });
}

Listbox::~Listbox()
{
    // The view calls back into the list while it goes.
    ReleaseWidget();
}

int Listbox::ColumnCount() const { return d->view->columnCount(); }

void Listbox::SetColumnCount(int count)
{
    count = std::max(1, count);
    d->view->setColumnCount(count);
    d->types.resize(size_t(count), TypeDefault);
    d->view->ApplyWidths();
}

void Listbox::SetColumnWidths(const QString& widths)
{
    d->widths.clear();
    for (const QString& part : widths.split(QLatin1Char(','))) {
        QString t = part.trimmed();
        ColumnWidth cw;
        if (t.endsWith(QLatin1Char('%'))) {
            cw.percent = true;
            t.chop(1);
        }
        cw.value = t.trimmed().toDouble();
        d->widths.push_back(cw);
    }
    d->view->ApplyWidths();
}

void Listbox::SetHeading(int column, const QString& heading)
{
    if (column >= 0 && column < ColumnCount())
        d->view->headerItem()->setText(column, heading);
}

QString Listbox::Heading(int column) const
{
    return column >= 0 && column < ColumnCount() ? d->view->headerItem()->text(column) : QString();
}

void Listbox::SetHasHeading(bool has) { d->view->setHeaderHidden(!has); }

void Listbox::SetColumnType(int column, int type)
{
    if (column >= 0 && size_t(column) < d->types.size())
        d->types[size_t(column)] = type;
}

int Listbox::ColumnType(int column) const
{
    return column >= 0 && size_t(column) < d->types.size() ? d->types[size_t(column)] : TypeDefault;
}

void Listbox::AddRow(const QString& text)
{
    auto* item = new ListboxItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren);
    item->setText(0, text);
    d->view->addTopLevelItem(item);
}

void Listbox::RemoveRow(int row)
{
    if (row < 0 || row >= ListCount())
        return;
    // The other rows keep their selection; removing the selected row selects no other.
    std::vector<int> keep;
    for (int i = 0; i < ListCount(); ++i)
        if (i != row && Selected(i))
            keep.push_back(i < row ? i : i - 1);
    delete d->view->takeTopLevelItem(row);
    d->view->clearSelection();
    for (int i : keep)
        d->view->topLevelItem(i)->setSelected(true);
}

int Listbox::ListCount() const { return d->view->topLevelItemCount(); }

QString Listbox::Cell(int row, int column) const
{
    QTreeWidgetItem* item = d->view->topLevelItem(row);
    return item ? item->text(column) : QString();
}

void Listbox::SetCell(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = d->view->topLevelItem(row))
        if (column >= 0 && column < ColumnCount())
            item->setText(column, text);
}

int Listbox::ListIndex() const
{
    for (int i = 0; i < ListCount(); ++i)
        if (Selected(i))
            return i;
    return -1;
}

void Listbox::SetListIndex(int row)
{
    if (row < 0 || row >= ListCount()) {
        d->view->clearSelection();
        return;
    }
    SetSelected(row, true);
}

bool Listbox::Selected(int row) const
{
    QTreeWidgetItem* item = d->view->topLevelItem(row);
    return item && item->isSelected();
}

void Listbox::SetSelected(int row, bool selected)
{
    QTreeWidgetItem* item = d->view->topLevelItem(row);
    if (!item)
        return;
    if (!selected) {
        item->setSelected(false);
        return;
    }
    const QModelIndex index = d->view->model()->index(row, 0);
    d->view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

int Listbox::SelCount() const { return int(d->view->selectedItems().size()); }

void Listbox::Sort()
{
    if (d->sortColumn < 0 || d->sortColumn >= ColumnCount())
        return;
    d->view->sortItems(d->sortColumn, d->sortOrder);
}

int Listbox::SortedColumn() const { return d->sortColumn; }

void Listbox::EditCell(int row, int column)
{
    if (row < 0 || row >= ListCount() || column < 0 || column >= ColumnCount())
        return;
    CommitCellEdit();
    const QModelIndex index = d->view->model()->index(row, column);
    d->view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    d->view->scrollTo(index);
    d->view->edit(index);
}

void Listbox::CommitCellEdit()
{
    const auto editors = d->editors.keys();
    for (QWidget* editor : editors)
        d->view->Finish(editor);
}

bool Listbox::Editing() const
{
    for (const QPersistentModelIndex& index : d->editors)
        if (index.isValid())
            return true;
    return false;
}

bool Listbox::Event_CellKeyDown(int row, int column, const QString& key)
{
    return Live() && CellKeyDown ? CellKeyDown(row, column, key) : false;
}

void Listbox::Event_CellLostFocus(int row, int column)
{
    if (Live() && CellLostFocus)
        CellLostFocus(row, column);
}

void Listbox::Event_Change()
{
    if (Live() && Change)
        Change();
}
