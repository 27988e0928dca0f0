// Device tree: renaming cards and cameras, duplicate card names, double clicks on cards, drops that move nothing.
#include "device_list_item_edit_widget.h"
#include "device_list_item_widget.h"
#include "list_fixture.h"
#include "name_define_line_edit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace {

// Two adapters, the first with one camera, in a list that is shown. The tests rename through the
// tree as a user does and then read the result from the items, the row widgets and the service's
// recorded calls.
class Tree : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        service.card("en0[192.168.1.10]", "1"), service.card("en1[10.0.0.2]", "1");
        service.camera("Cam1(SN1234)", "en0[192.168.1.10]");
        service.deviceList(0, { "en0[192.168.1.10]", "en1[10.0.0.2]" }, { "Cam1(SN1234)" });
        list->show();
    }
    // Makes the item current and triggers the card action that opens its editor. Returns null when
    // the row carries no widget or no editor, so callers assert on it before use.
    NameDefineLineEdit* startRename(const QString& id)
    {
        list->tree()->setCurrentItem(item(id));
        list->on_cardAction2();
        QWidget* widget = list->tree()->itemWidget(item(id), 0);
        return widget == nullptr ? nullptr : widget->findChild<NameDefineLineEdit*>();
    }
    void retype(NameDefineLineEdit* edit, const QString& text)
    {
        // The first key replaces the selected text; typing instead of calling setText sends the
        // name through the editor's key handling.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(Tree, CardRenameKeepsTheAddress)
{
    NameDefineLineEdit* edit = startRename("en0[192.168.1.10]");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "en0");
    QSignalSpy finished(list->tree(), &DeviceTreeWidget::itemEdittingFinish);
    retype(edit, "lan");
    QTest::keyClick(edit, Qt::Key_Enter);
    emit edit->edittingFinish(); // the focus loss that follows
    // The editor held the part before the brackets; the new id joins lan to the old bracketed
    // address.
    QTreeWidgetItem* card = list->tree()->findItemById("lan[192.168.1.10]");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(0), "lan[192.168.1.10]");
    EXPECT_EQ(card->text(2), "2");
    EXPECT_EQ(list->tree()->findItemById("en0[192.168.1.10]"), nullptr);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(service.calls.back(), "RefreshCameraList(1)");
}

TEST_F(Tree, DuplicateCardNameTurnsRedAndKeepsTheOriginal)
{
    NameDefineLineEdit* edit = startRename("en0[192.168.1.10]");
    ASSERT_NE(edit, nullptr);
    // Names are compared without their brackets: en1 clashes with the other card although the
    // addresses differ.
    retype(edit, "en1");
    EXPECT_EQ(edit->styleSheet(), "color: red;");
    retype(edit, "en0");
    EXPECT_EQ(edit->styleSheet(), "") << "its own name is no duplicate";
    retype(edit, "en1");
    // Tab ends the edit with the duplicate still in the field, and the card keeps its id.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_NE(list->tree()->findItemById("en0[192.168.1.10]"), nullptr);
}

TEST_F(Tree, CameraRenameCallsTheLogicOnce)
{
    NameDefineLineEdit* edit = startRename("Cam1(SN1234)");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Cam1");
    retype(edit, "Left");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(list->isEditing()) << "the main Return key does not end the edit";
    QTest::keyClick(edit, Qt::Key_Enter);
    // A focus loss after Enter must not send the rename a second time.
    emit edit->edittingFinish();
    // Unlike a card, a camera is still found under its old id after the rename; just the label
    // shows the new name.
    auto* widget = qobject_cast<DeviceListItemWidget*>(list->tree()->itemWidget(item("Cam1(SN1234)"), 0));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->findChild<QLabel*>("label_name")->text(), "Left(SN1234)");
    EXPECT_EQ(std::count(service.calls.begin(), service.calls.end(), "ModifyCameraId(Cam1(SN1234),Left)"), 1);
}

TEST_F(Tree, ClosingTheListDuringARenameAsksNothingOfTheClosedList)
{
    NameDefineLineEdit* edit = startRename("Cam1(SN1234)");
    ASSERT_NE(edit, nullptr);
    // focusWidget() gives a widget in the active window, so the list has to be active before the
    // focus counts.
    QApplication::setActiveWindow(list.get());
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // Drops the calls made by the setup and the start of the rename, leaving those of the close to
    // be counted.
    service.calls.clear();
    // The focus loss of the close still hands the rename to the logic; the list, half gone, asks for no refresh.
    list.reset();
    EXPECT_EQ(std::count(service.calls.begin(), service.calls.end(), "RefreshCameraList(1)"), 0);
}

TEST_F(Tree, CameraEditorIsBuiltByTheFirstRenameWithTheCurrentName)
{
    auto* widget = qobject_cast<DeviceListItemWidget*>(list->tree()->itemWidget(item("Cam1(SN1234)"), 0));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->findChild<DeviceListItemEditWidget*>(), nullptr) << "a row never renamed holds no editor";
    EXPECT_EQ(widget->findChild<QWidget*>("page_edit"), nullptr);
    EXPECT_EQ(widget->getEditText(), "");
    // Named anew by the logic since the row was built.
    service.cameraInfo[{ "Cam1(SN1234)", 0 }] = "Right(SN1234)";
    // The single change brings the new name to the row while no editor exists, so the editor must
    // take its text from the row's present name when it is built.
    service.deviceList(1, {}, { "Cam1(SN1234)" });

    NameDefineLineEdit* edit = startRename("Cam1(SN1234)");
    ASSERT_NE(edit, nullptr);
    auto* editor = widget->findChild<DeviceListItemEditWidget*>("widget_edit");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget()->objectName(), "page_edit");
    EXPECT_EQ(widget->findChild<QStackedWidget*>("stackedWidget")->currentWidget(), editor->parentWidget());
    EXPECT_TRUE(edit->isVisible()) << "shown with its page, not a turn of the event loop later";
    EXPECT_EQ(edit->text(), "Right");
    retype(edit, "Left");
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(widget->findChild<QLabel*>("label_name")->text(), "Left(SN1234)");
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(widget->findChild<QLabel*>("label_name")->isVisible());

    // The next rename reuses the editor and starts from the name just given.
    NameDefineLineEdit* again = startRename("Cam1(SN1234)");
    EXPECT_EQ(again, edit);
    EXPECT_EQ(widget->findChildren<DeviceListItemEditWidget*>().size(), 1);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->text(), "Left");
    QTest::keyClick(again, Qt::Key_Tab);
    // The second edit ended with the name unchanged, and it is handed to the logic all the same,
    // hence two calls.
    EXPECT_EQ(std::count(service.calls.begin(), service.calls.end(), "ModifyCameraId(Cam1(SN1234),Left)"), 2);
}

TEST_F(Tree, NameEditorRefusesFileNameCharacters)
{
    NameDefineLineEdit* edit = startRename("en0[192.168.1.10]");
    ASSERT_NE(edit, nullptr);
    // The three signs are dropped one by one and the letters around them stay.
    retype(edit, "a/b:c*d");
    EXPECT_EQ(edit->text(), "abcd");
    edit->selectAll();
    // Of 300 typed letters, 240 fit.
    QTest::keyClicks(edit, QString(300, 'x'));
    EXPECT_EQ(edit->text().size(), 240);
}

TEST_F(Tree, DoubleClickOnACardNeitherExpandsNorCollapses)
{
    service.camera("Cam1(SN1234)", "en0[192.168.1.10]", "0", "11011");
    QTreeWidgetItem* card = item("en0[192.168.1.10]");
    ASSERT_TRUE(card->isExpanded());
    QList<QTreeWidgetItem*> doubles;
    QObject::connect(list->tree(), &QTreeWidget::itemDoubleClicked, [&](QTreeWidgetItem* i, int) { doubles << i; });
    const QPoint at = list->tree()->visualItemRect(card).center();
    // Item views take their mouse events on the viewport, and visualItemRect gives positions in
    // its coordinates.
    QTest::mouseDClick(list->tree()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(card->isExpanded());
    // The signal still has to come, since keeping the card expanded must not swallow the double
    // click.
    EXPECT_EQ(doubles, QList<QTreeWidgetItem*> { card });
}

TEST_F(Tree, IndexForgetsRemovedItems)
{
    service.deviceList(0, { "en1[10.0.0.2]" }, {});
    EXPECT_EQ(item("Cam1(SN1234)"), nullptr);
    EXPECT_EQ(item("en0[192.168.1.10]"), nullptr);
    // en1 stayed in the tree while en0 was gone, so en0 comes back behind it whatever the order of
    // the list.
    service.deviceList(0, { "en0[192.168.1.10]", "en1[10.0.0.2]" }, { "Cam1(SN1234)" });
    EXPECT_EQ(dump(), "1:en1[10.0.0.2]() en0[192.168.1.10](Cam1(SN1234))");
}

} // namespace

namespace {

// A drop of the camera's drag over `target`, delivered as the tree would get it.
bool drop(DeviceTreeWidget* tree, QTreeWidgetItem* target, const QString& camId)
{
    // The event just points at this data. It may live on the stack because sendEvent returns after
    // the drop has been handled.
    TreeItemMimeData mime;
    mime.m_formats = QStringList { "ItemMimeData" };
    mime.m_camId = camId;
    mime.setText(camId);
    const QPoint pos = tree->visualItemRect(target).center();
    QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &event);
    return event.isAccepted();
}

TEST_F(Tree, DropsMoveNothingEvenAfterARefreshRemovedTheItem)
{
    service.camera("Cam1(SN1234)", "en0[192.168.1.10]", "0", "11011");
    service.camera("Cam2(SN5)", "en1[10.0.0.2]");
    service.deviceList(0, { "en0[192.168.1.10]", "en1[10.0.0.2]" }, { "Cam1(SN1234)", "Cam2(SN5)" });
    const QString before = dump();
    ASSERT_EQ(before, "1:en0[192.168.1.10](Cam1(SN1234)) en1[10.0.0.2](Cam2(SN5))");
    list->tree()->setCurrentItem(item("Cam1(SN1234)"));
    // Whether this drop is accepted is left open; what counts is that both cameras stay under
    // their cards.
    drop(list->tree(), item("en1[10.0.0.2]"), "Cam1(SN1234)");
    EXPECT_EQ(dump(), before);

    // The opened camera leaves the logic's list while its drag is under way; the drop then finds nothing to touch.
    service.deviceList(0, { "en0[192.168.1.10]", "en1[10.0.0.2]" }, { "Cam2(SN5)" });
    ASSERT_EQ(item("Cam1(SN1234)"), nullptr);
    // The dragged id no longer has an item, so the tree must cope with a failed lookup and refuse
    // the drop.
    EXPECT_FALSE(drop(list->tree(), item("Cam2(SN5)"), "Cam1(SN1234)"));
    EXPECT_EQ(dump(), "1:en0[192.168.1.10]() en1[10.0.0.2](Cam2(SN5))");
    EXPECT_EQ(list->tree()->findItemById("Cam2(SN5)"), item("Cam2(SN5)"));
}

} // namespace
