#include "TextFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <climits>

namespace kestrone::testing {
namespace {

class Report {
public:
    explicit Report(QStringList& lines) : m_lines(lines) {}

    void Cut(const QObject* widget, const QString& text, const QSize& needed, const QSize& room)
    {
        m_lines << QStringLiteral("%1 \"%2\": \"%3\" needs %4x%5, has %6x%7")
                       .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), text)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(room.width())
                       .arg(room.height());
    }
    void Cut(const QObject* widget, const QString& text, int needed, int room)
    {
        Cut(widget, text, QSize(needed, 0), QSize(room, 0));
    }
    void Unreachable(const QObject* widget, const QString& text, const char* why)
    {
        m_lines << QStringLiteral("%1 \"%2\": \"%3\" %4")
                       .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), text,
                            QLatin1String(why));
    }

private:
    QStringList& m_lines;
};

bool Fits(const QSize& needed, const QSize& room)
{
    return needed.width() <= room.width() && needed.height() <= room.height();
}

void CheckLabel(const QLabel* label, Report& report)
{
    const QString text = label->text();
    if (text.isEmpty() || !label->pixmap().isNull())
        return;
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const bool rich =
        label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QSize needed;
    if (rich) {
        // Rich text lays itself out through a document; the label's own hints measure it.
        needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->minimumSizeHint();
        if (Fits(needed, label->size()) || label->toolTip() == text)
            return;
        report.Cut(label, text, needed, label->size());
        return;
    }
    // A label with a buddy shows its "&" as a mnemonic; without one it shows it as it stands.
    const int mnemonic = label->buddy() ? Qt::TextShowMnemonic : 0;
    if (label->wordWrap())
        // A word longer than the line stays whole and sticks out: the bounding rectangle
        // grows wider than the room then.
        needed = label->fontMetrics()
                     .boundingRect(QRect(0, 0, room.width(), INT_MAX / 2), mnemonic | Qt::TextWordWrap, text)
                     .size();
    else if (!text.contains(QLatin1Char('\n')))
        // One line: its width by the advance of its characters, its height by their ink (a
        // fallback font's taller line box leaves room above and below that nothing is drawn in).
        needed = QSize(label->fontMetrics().size(mnemonic, text).width(),
                       label->fontMetrics().tightBoundingRect(text).height());
    else
        needed = label->fontMetrics().size(mnemonic, text);
    if (Fits(needed, room.size()) || label->toolTip() == text)
        return;
    report.Cut(label, text, needed, room.size());
}

void CheckButton(const QAbstractButton* button, Report& report)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
    const QSize needed = button->sizeHint();
    if (!Fits(needed, button->size()) && button->toolTip() != text)
        report.Cut(button, text, needed, button->size());
}

void CheckComboBox(const QComboBox* combo, Report& report)
{
    // Its size hint is that of its longest item: the closed box must show every item whole.
    if (combo->count() == 0)
        return;
    const int needed = combo->sizeHint().width();
    if (needed > combo->width())
        report.Cut(combo, combo->currentText(), needed, combo->width());
}

void CheckGroupBox(const QGroupBox* group, Report& report)
{
    // The minimum size hint holds the title with its frame and the contents' minimum.
    if (group->title().isEmpty())
        return;
    const int needed = group->minimumSizeHint().width();
    if (needed > group->width())
        report.Cut(group, group->title(), needed, group->width());
}

void CheckTabBar(const QTabBar* bar, Report& report)
{
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int tab = 0; tab < bar->count(); ++tab) {
        if (!bar->isTabVisible(tab))
            continue;
        const QString text = bar->tabText(tab);
        const QRect place = bar->tabRect(tab);
        int needed = bar->fontMetrics().size(Qt::TextShowMnemonic, text).width() + space;
        if (!bar->tabIcon(tab).isNull())
            needed += bar->iconSize().width() + 4;
        if (bar->tabToolTip(tab) == text)
            continue;
        if (needed > place.width())
            report.Cut(bar, text, needed, place.width());
        else if (!bar->rect().contains(place))
            report.Unreachable(bar, text, "is scrolled out of the tab bar");
    }
}

void CheckHeader(const QHeaderView* header, Report& report)
{
    const QAbstractItemModel* model = header->model();
    if (!model)
        return;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const int needed = header->sectionSizeHint(section);
        const int room = header->sectionSize(section);
        if (needed > room && model->headerData(section, header->orientation(), Qt::ToolTipRole).toString() != text)
            report.Cut(header, text, needed, room);
    }
}

// Items of a tree view, every row below expanded parents, every shown column.
void CheckItems(const QTreeView* view, const QModelIndex& parent, Report& report)
{
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            if (view->isColumnHidden(column))
                continue;
            const QModelIndex index = model->index(row, column, parent);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // The item's rectangle leaves out the indentation and the branch of its level.
            const int needed = view->sizeHintForIndex(index).width();
            const int room = view->visualRect(index).width();
            if (needed > room && index.data(Qt::ToolTipRole).toString() != text)
                report.Cut(view, text, needed, room);
        }
        const QModelIndex first = model->index(row, 0, parent);
        if (view->isExpanded(first))
            CheckItems(view, first, report);
    }
    // Wider contents than the view are reachable only through its horizontal scroll bar.
    if (!parent.isValid() && view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
        view->header()->length() > view->viewport()->width())
        report.Unreachable(view, QString(), "is wider than the view, which cannot scroll sideways");
}

void CheckMenu(const QMenu* menu, Report& report)
{
    const QScreen* screen = menu->screen() ? menu->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen->availableGeometry().width();
    if (menu->sizeHint().width() > screenWidth)
        report.Cut(menu, menu->title(), menu->sizeHint().width(), screenWidth);
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        // "Text\tShortcut": the text and the shortcut both stand in the item.
        const QString text = action->text();
        const QStringList parts = text.split(QLatin1Char('\t'));
        int needed = menu->fontMetrics().size(Qt::TextShowMnemonic, parts.value(0)).width();
        if (parts.size() > 1)
            needed += menu->fontMetrics().horizontalAdvance(parts.value(1));
        const int room = menu->actionGeometry(const_cast<QAction*>(action)).width();
        if (needed > room)
            report.Cut(menu, text, needed, room);
        if (const QMenu* sub = action->menu())
            CheckMenu(sub, report);
    }
}

void CheckMenuBar(const QMenuBar* bar, Report& report)
{
    for (QAction* title : bar->actions()) {
        if (!title->isVisible())
            continue;
        const QRect place = bar->actionGeometry(title);
        // A title that does not fit goes into the bar's extension menu.
        if (!place.isValid() || !bar->rect().contains(place))
            report.Unreachable(bar, title->text(), "does not fit in the menu bar");
        if (const QMenu* menu = title->menu())
            CheckMenu(menu, report);
    }
}

void CheckToolBar(const QToolBar* bar, Report& report)
{
    for (QAction* action : bar->actions()) {
        const QWidget* widget = bar->widgetForAction(action);
        if (action->isVisible() && widget && !widget->isVisible())
            report.Unreachable(bar, action->text(), "is pushed into the tool bar's overflow menu");
    }
}

bool ShowsText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !button->text().isEmpty();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return !group->title().isEmpty();
    return qobject_cast<const QComboBox*>(widget) != nullptr;
}

// The ancestor (below `window`) that hides part of `widget`, or null. A page that scrolls up
// and down hides nothing that its scroll bar reaches; a text that is read by scrolling
// sideways counts as cut.
const QWidget* ClippingAncestor(const QWidget* widget, const QWidget* window)
{
    // A button's text and indicator are at its left, however wide its layout made it.
    QRect shown = widget->rect();
    if (qobject_cast<const QAbstractButton*>(widget))
        shown.setWidth(std::min(shown.width(), widget->sizeHint().width()));
    for (const QWidget* child = widget; child != window && child->parentWidget(); child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        shown.translate(child->pos());
        const QRect room = parent->rect();
        if (!room.contains(shown)) {
            const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            const bool viewport = area && area->viewport() == parent;
            const bool wide = shown.left() < room.left() || shown.right() > room.right();
            const bool high = shown.top() < room.top() || shown.bottom() > room.bottom();
            if (!viewport || wide || (high && !area->verticalScrollBar()->isVisible()))
                return parent;
        }
        shown = shown.intersected(room);
        if (shown.isEmpty())
            return nullptr;  // scrolled out of sight, and reached by the scroll bar
    }
    return nullptr;
}

QString Describe(const QWidget* widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
}

}  // namespace

QStringList FindCutOffTexts(QWidget* window)
{
    window->grab();  // paints every widget once
    QStringList lines;
    Report report(lines);
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (widget != window && !widget->isVisibleTo(window))
            continue;
        if (const auto* label = qobject_cast<QLabel*>(widget))
            CheckLabel(label, report);
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            CheckButton(button, report);
        else if (const auto* combo = qobject_cast<QComboBox*>(widget))
            CheckComboBox(combo, report);
        else if (const auto* group = qobject_cast<QGroupBox*>(widget))
            CheckGroupBox(group, report);
        else if (const auto* tabs = qobject_cast<QTabBar*>(widget))
            CheckTabBar(tabs, report);
        else if (const auto* header = qobject_cast<QHeaderView*>(widget))
            CheckHeader(header, report);
        else if (const auto* tree = qobject_cast<QTreeView*>(widget))
            CheckItems(tree, tree->rootIndex(), report);
        else if (const auto* menuBar = qobject_cast<QMenuBar*>(widget))
            CheckMenuBar(menuBar, report);
        else if (const auto* toolBar = qobject_cast<QToolBar*>(widget))
            CheckToolBar(toolBar, report);
        if (ShowsText(widget))
            if (const QWidget* ancestor = ClippingAncestor(widget, window))
                lines << QStringLiteral("%1 is cut by the edge of %2").arg(Describe(widget), Describe(ancestor));
    }
    return lines;
}

}  // namespace kestrone::testing
