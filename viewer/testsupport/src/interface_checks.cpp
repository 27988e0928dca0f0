// Checks of a shown window's texts: words left in English after a language switch, and clipped texts.
#include "guitest/interface_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <functional>

namespace lyx::guitest {

// The first folder that yields a readable file wins: once loaded_ is set, the second one is no
// longer tried. loaded_ takes the result of installTranslator, so it stands for an installed
// translation, not just for a file that was read.
ChineseTranslation::ChineseTranslation()
    : translator_(std::make_unique<QTranslator>())
{
    for (const QString& dir : { QCoreApplication::applicationDirPath(), QString(".") })
        if (!loaded_ && translator_->load(dir + "/ZUBCameraViewer_zh.qm"))
            loaded_ = QCoreApplication::installTranslator(translator_.get());
    // Installing a translator makes the application post language change events to its top-level
    // windows. Running them here lets windows that are already open set their new texts before the
    // test reads them.
    QCoreApplication::processEvents();
}

ChineseTranslation::~ChineseTranslation()
{
    // The translator is removed while it still exists, since the member is freed only after this
    // body. The event run below then brings open windows back to the source language, so the next
    // test doesn't start with Chinese texts.
    if (loaded_)
        QCoreApplication::removeTranslator(translator_.get());
    QCoreApplication::processEvents();
}

namespace {

// Units, file types and abbreviations that a Chinese interface writes in Latin letters as well.
const char* const kLatinWords[]
    = { "IP", "MAC", "DHCP", "cm", "GEV", "GigE", "SCPS", "SCPD", "ROI", "RGB", "ID", "SN", "mm", "um", "us", "ms",
          "dB", "fps", "Fps", "FPS", "Hz", "px", "KB", "MB", "GB", "Mbps", "Gbps", "BMP", "JPG", "PNG", "TIF", "TIFF",
          "RAW", "AVI", "CSV", "BIN", "PCD", "SRT", "PLY", "OBJ", "ECD", "JXR", "XML", "PIC", "ESC", "ISP", "USB", "IO",
          "LUT", "AOI", "Png", "Jpg", "bmp", "jpg", "png", "tif", "raw", "csv", "bin", "pcd", "srt", "ply", "obj",
          "ecd", "jxr", "xml", "avi", "Bin", "GenICam", "ZUB", "Lyx", "DateTime", "Index", "Prefix", "Video", "CH" };

// Climbs from the object to the root and puts each name in front, using the class name where no
// object name is set. An unnamed QLabel in "panel" gives "panel/QLabel". The root itself gives an
// empty path, so its entries begin with ": ".
QString objectPath(const QObject* o, const QWidget& root)
{
    QStringList names;
    for (; o && o != &root; o = o->parent())
        names.prepend(o->objectName().isEmpty() ? o->metaObject()->className() : o->objectName());
    return names.join('/');
}

// Rich text is rendered to plain text first. Otherwise tag and attribute names such as "span" or
// "style" would be taken for English words on the label.
QString plain(const QLabel& label)
{
    if (!Qt::mightBeRichText(label.text()) || label.textFormat() == Qt::PlainText)
        return label.text();
    QTextDocument doc;
    doc.setHtml(label.text());
    return doc.toPlainText();
}

// Visibility is judged relative to the root, so a widget on a hidden tab page is left out. A
// widget without width or height can't show a text and is left out too.
bool shown(const QWidget* w, const QWidget& root)
{
    return w == &root || (w->isVisibleTo(&root) && w->width() > 0 && w->height() > 0);
}

// Visits the root without any test, then those of its descendants that pass shown(). The window
// comparison leaves out dialogs and popups that are children of the root but windows of their own.
void eachShown(const QWidget& root, const std::function<void(const QWidget&)>& visit)
{
    visit(root);
    for (const QWidget* w : root.findChildren<QWidget*>())
        if (shown(w, root) && w->window() == root.window())
            visit(*w);
}

QStringList headerTexts(const QAbstractItemView& view, const QHeaderView* header)
{
    QStringList texts;
    if (!view.model() || !header || !header->isVisibleTo(&view))
        return texts;
    // Hidden sections are skipped by logical index, which is also the index that headerData()
    // expects, so moved columns need no mapping.
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            texts << view.model()->headerData(i, header->orientation()).toString();
    return texts;
}

// The texts the view shows for its rows, two levels deep, a few hundred at most.
void itemTexts(const QAbstractItemModel& model, const QModelIndex& parent, int depth, QStringList& texts)
{
    // The limit is tested before each row, not each cell, so the last row is read completely and
    // the list may end slightly above 400.
    for (int r = 0; r < model.rowCount(parent) && texts.size() < 400; ++r)
        for (int c = 0; c < model.columnCount(parent); ++c) {
            const QModelIndex index = model.index(r, c, parent);
            texts << index.data(Qt::DisplayRole).toString();
            // Only column 0 is followed, because by Qt convention the children of a row hang on
            // its first column. Calls start at depth 0 and stop descending at depth 2, which
            // bounds the walk on deep models.
            if (c == 0 && depth < 2)
                itemTexts(model, index, depth + 1, texts);
        }
}

// Gathers the texts of one widget by its kind; eachShown() supplies the children, so nothing here
// descends into them. The casts form one chain, so a widget is handled by the first kind that
// matches.
QStringList shownTexts(const QWidget& w, const QWidget& root)
{
    QStringList texts;
    if (&w == &root && w.isWindow())
        texts << w.windowTitle();
    if (auto* label = qobject_cast<const QLabel*>(&w))
        texts << plain(*label);
    else if (auto* button = qobject_cast<const QAbstractButton*>(&w))
        texts << button->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(&w))
        texts << group->title();
    else if (auto* edit = qobject_cast<const QLineEdit*>(&w)) {
        // A place-holder is seen only while the edit is empty, and text already entered counts as
        // data, not as interface text. The edit inside an editable combo box is skipped.
        if (edit->text().isEmpty() && !qobject_cast<const QComboBox*>(edit->parentWidget()))
            texts << edit->placeholderText();
    } else if (auto* combo = qobject_cast<const QComboBox*>(&w)) {
        // All entries are read, not just the current one. The popup list that shows them is a
        // window of its own, which eachShown() passes over.
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    } else if (auto* tabs = qobject_cast<const QTabBar*>(&w)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                texts << tabs->tabText(i);
    } else if (auto* view = qobject_cast<const QAbstractItemView*>(&w);
               view && view->model() && !qobject_cast<const QHeaderView*>(view)) {
        // A QHeaderView is itself an item view and would match this branch, hence its exclusion in
        // the condition. Its texts come in through the table or tree that owns it, which also
        // knows which sections are hidden.
        if (auto* table = qobject_cast<const QTableView*>(view)) {
            texts << headerTexts(*view, table->horizontalHeader()) << headerTexts(*view, table->verticalHeader());
        } else if (auto* tree = qobject_cast<const QTreeView*>(view)) {
            texts << headerTexts(*view, tree->header());
        }
        itemTexts(*view->model(), view->rootIndex(), 0, texts);
    }
    // A null QString compares equal to an empty one, so this drops every empty text, such as those
    // of icon-only buttons.
    texts.removeAll(QString());
    return texts;
}

} // namespace

// Splits each shown text into runs of Latin letters and reports the text at the first run that
// isn't in the accepted set. With "Gain (dB)", "Gain" is reported although "dB" is accepted. The
// comparison is case-sensitive, which is why the list above holds several spellings of some words.
QStringList englishTexts(const QWidget& root, const QStringList& allowed)
{
    QSet<QString> latin;
    for (const char* w : kLatinWords)
        latin.insert(w);
    // Two letters are the minimum, so axis names like "X" pass, as does the "D" of "3D". Digits
    // end a run: "RGB8" is looked up as "RGB".
    static const QRegularExpression word("[A-Za-z]{2,}");
    // Allowed entries are cut by the same pattern as the shown texts, so a name like "AB-CD12"
    // admits "AB" and "CD" separately. Adding it whole would never match a run.
    for (const QString& text : allowed)
        for (auto it = word.globalMatch(text); it.hasNext();)
            latin.insert(it.next().captured());
    QStringList found;
    eachShown(root, [&](const QWidget& w) {
        for (const QString& text : shownTexts(w, root))
            for (auto it = word.globalMatch(text); it.hasNext();)
                if (!latin.contains(it.next().captured())) {
                    found << objectPath(&w, root) + ": " + text;
                    break;
                }
    });
    // Unnamed siblings of one class share a path, and item texts often repeat, so equal entries
    // are merged into one.
    found.removeDuplicates();
    return found;
}

namespace {

// Measures line by line, because a text with line breaks needs only the width of its longest line.
// An empty text gives 0.
int widest(const QFontMetrics& fm, const QString& text)
{
    int width = 0;
    for (const QString& line : text.split('\n'))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

// Compares each visible column title with its section, allowing 6 px beyond the text: a title 50
// px wide needs 56 and is reported in a section of 55. Vertical headers are not measured.
QStringList clippedSections(const QAbstractItemView& view, const QHeaderView* header, const QWidget& root)
{
    QStringList found;
    if (!view.model() || !header || !header->isVisibleTo(&root) || header->orientation() != Qt::Horizontal)
        return found;
    const QFontMetrics fm(header->font());
    for (int i = 0; i < header->count(); ++i) {
        const QString text = view.model()->headerData(i, Qt::Horizontal).toString();
        if (!header->isSectionHidden(i) && widest(fm, text) + 6 > header->sectionSize(i))
            found << QString("%1: header \"%2\" needs %3 px, has %4")
                         .arg(objectPath(&view, root), text)
                         .arg(widest(fm, text) + 6)
                         .arg(header->sectionSize(i));
    }
    return found;
}

// Item texts that their cell cuts off, for the rows the view shows.
QStringList clippedItems(const QAbstractItemView& view, const QWidget& root)
{
    QStringList found;
    const QAbstractItemModel* model = view.model();
    if (!model)
        return found;
    const QFontMetrics fm(view.font());
    // A std::function, because the lambda has to call itself for child rows. Like itemTexts(), it
    // follows column 0 down to depth 2; its limit of 50 findings is tested before each row.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < model->rowCount(parent) && found.size() < 50; ++r)
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex index = model->index(r, c, parent);
                const QRect cell = view.visualRect(index);
                const QString text = index.data(Qt::DisplayRole).toString();
                // Rows under a collapsed parent have no valid rectangle, and cells whose top left
                // corner is scrolled out of the viewport are skipped. What is reported therefore
                // depends on the scroll position and on which branches are open.
                if (cell.isValid() && view.viewport()->rect().contains(cell.topLeft()) && !text.isEmpty()) {
                    // An icon takes its width plus 4 px from the text. With 16 px icons a text of
                    // 90 px needs 90 + 20 + 6 = 116 px, so a cell of 100 cuts it.
                    const int icon = index.data(Qt::DecorationRole).isNull() ? 0 : view.iconSize().width() + 4;
                    auto* tree = qobject_cast<const QTreeView*>(&view);
                    if (tree && tree->wordWrap()) {
                        // A wrapping view cuts a text only where its lines need more height than the row has.
                        const int lines = fm.boundingRect(QRect(0, 0, cell.width() - icon - 6, 1 << 16),
                                                Qt::TextWordWrap | Qt::TextWrapAnywhere, text)
                                              .height();
                        if (lines > cell.height())
                            found << QString("%1: item \"%2\" needs %3 px high, has %4")
                                         .arg(objectPath(&view, root), text)
                                         .arg(lines)
                                         .arg(cell.height());
                    } else if (widest(fm, text) + icon + 6 > cell.width())
                        found << QString("%1: item \"%2\" needs %3 px, has %4")
                                     .arg(objectPath(&view, root), text)
                                     .arg(widest(fm, text) + icon + 6)
                                     .arg(cell.width());
                }
                if (c == 0 && depth < 2)
                    walk(index, depth + 1);
            }
    };
    walk(view.rootIndex(), 0);
    return found;
}

} // namespace

// How far a partly shown widget reaches past the right edge of what its parents show of it, 0 when it does not.
int cutOnTheRight(const QWidget& w)
{
    // The visible part is kept in the widget's own coordinates throughout, so it can be compared
    // directly with rect() at the end.
    QRect shown = w.rect();
    QPoint offset;
    for (const QWidget* c = &w; c->parentWidget() && !c->isWindow(); c = c->parentWidget()) {
        offset += c->pos();
        // offset is the widget's position within this parent, so shifting the parent's rectangle
        // back by it gives that parent's area as the widget sees it. A widget 50 px wide at x = 80
        // in a parent 100 px wide sees that parent from -80 to 19, keeps 0 to 19 of its 0 to 49,
        // and is cut by 30.
        shown &= c->parentWidget()->rect().translated(-offset);
    }
    // An empty rectangle means the widget lies wholly outside, for example scrolled away. That
    // counts as not shown rather than as cut, so it gives 0.
    return shown.isEmpty() || shown.right() >= w.rect().right() ? 0 : w.rect().right() - shown.right();
}

// Works out for each kind of widget the room its text needs and passes it to report() with the
// room it has. Tables and trees go to the section and item checks instead. A header visited as a
// widget of its own matches no branch, so its titles are not reported twice.
QStringList clippedTexts(const QWidget& root)
{
    QStringList found;
    // A text too large for its own widget is reported as such. Only when it fits is the widget
    // checked for being cut by its parents, so one call gives at most one entry.
    auto report = [&](const QWidget& w, const QString& text, int need, int have) {
        if (need > have)
            found << QString("%1: \"%2\" needs %3 px, has %4").arg(objectPath(&w, root), text).arg(need).arg(have);
        else if (const int cut = cutOnTheRight(w); cut > 0)
            found << QString("%1: \"%2\" cut %3 px on the right").arg(objectPath(&w, root), text).arg(cut);
    };
    eachShown(root, [&](const QWidget& w) {
        const QFontMetrics fm(w.font());
        if (auto* label = qobject_cast<const QLabel*>(&w)) {
            // A label showing a picture has no text to clip. The return leaves only this visit,
            // and the walk goes on with the next widget.
            if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
                return;
            // A wrapping label adapts to its width, so its height decides. The added 1 tolerates
            // rounding: a need of 101 px in a label of 100 is accepted, 102 is reported.
            if (label->wordWrap())
                report(w, label->text(), label->heightForWidth(label->width()), label->height() + 1);
            else
                // The room the text shown needs, whatever a subclass reports as its preferred size.
                report(w, label->text(), label->QLabel::sizeHint().width(), label->width() + 1);
        } else if (auto* button = qobject_cast<const QAbstractButton*>(&w)) {
            if (button->text().isEmpty())
                return;
            // For check boxes and radio buttons the preferred width covers the indicator and its
            // gap as well. For other buttons it would include the style's padding, which may
            // shrink without harm to the text, so those are measured from text and icon alone.
            if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
                report(w, button->text(), button->sizeHint().width(), button->width() + 1);
            else
                report(w, button->text(),
                    widest(fm, button->text()) + (button->icon().isNull() ? 0 : button->iconSize().width() + 4) + 4,
                    button->width());
        } else if (auto* edit = qobject_cast<const QLineEdit*>(&w)) {
            // The text starts after any leading icon.
            if (edit->text().isEmpty() && !edit->placeholderText().isEmpty()) {
                int start = 4;
                // Only direct children in the left half move the start of the text; a button at
                // the right end doesn't. With an icon ending at x = 20, a place-holder of 80 px
                // needs 24 + 80 + 4 = 108 px.
                for (const QWidget* side : edit->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                    if (side->isVisibleTo(edit) && side->geometry().center().x() < edit->width() / 2)
                        start = std::max(start, side->geometry().right() + 4);
                report(w, edit->placeholderText(), start + fm.horizontalAdvance(edit->placeholderText()) + 4,
                    edit->width());
            }
        } else if (auto* combo = qobject_cast<const QComboBox*>(&w)) {
            // Only the current entry is measured, since the others aren't visible in the closed
            // box. The 24 px on top are room that the text can't use.
            if (!combo->currentText().isEmpty())
                report(w, combo->currentText(), fm.horizontalAdvance(combo->currentText()) + 24, combo->width());
        } else if (auto* table = qobject_cast<const QTableView*>(&w)) {
            found << clippedSections(*table, table->horizontalHeader(), root) << clippedItems(*table, root);
        } else if (auto* tree = qobject_cast<const QTreeView*>(&w)) {
            found << clippedSections(*tree, tree->header(), root) << clippedItems(*tree, root);
        }
    });
    return found;
}

// Entries are joined without a final line break, and an empty list gives an empty string.
// toStdString() encodes as UTF-8, which keeps Chinese texts intact in the message.
std::string asLines(const QStringList& entries)
{
    return entries.join('\n').toStdString();
}

} // namespace lyx::guitest
