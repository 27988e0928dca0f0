// A device list over the fake logic, with every request signal recorded as text.
#pragma once

#include "device_list_widget.h"
#include "fake_device_list_service.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

// Builds a DeviceListWidget on a fake service and turns its requests into text that tests can
// compare. SetUp creates the widget and connects its signals; from then on each emission appends
// "Name(arguments)" to requests, in order. A derived fixture with its own SetUp has to call this
// one before it touches the list.
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = std::make_unique<DeviceListWidget>(service, nullptr);
        record(&DeviceListWidget::CardConnect, "CardConnect");
        record(&DeviceListWidget::CardDisconnect, "CardDisconnect");
        record(&DeviceListWidget::CamConnect, "CamConnect");
        record(&DeviceListWidget::CamDisconnect, "CamDisconnect");
        record(&DeviceListWidget::CLCamDisconnect, "CLCamDisconnect");
        record(&DeviceListWidget::CamStartGrab, "CamStartGrab");
        record(&DeviceListWidget::CamStopGrab, "CamStopGrab");
        // This signal carries three strings, so it cannot go through record(), which takes signals
        // with one.
        QObject::connect(list.get(), &DeviceListWidget::CLCamConnect,
            [this](QString id, QString p, QString s) { requests << QString("CLCamConnect(%1,%2,%3)").arg(id, p, s); });
    }

    // The tree below the roots as "root:card(cam,cam) card() | root:...", roots without cards left out.
    QString dump() const
    {
        // A root R with card C holding cameras a and b, and an empty card D, reads "R:C(a,b) D()".
        QStringList roots;
        DeviceTreeWidget* tree = list->tree();
        for (int r = 0; r < tree->topLevelItemCount(); ++r) {
            QTreeWidgetItem* root = tree->topLevelItem(r);
            if (root->childCount() == 0)
                continue;
            QStringList cards;
            for (int c = 0; c < root->childCount(); ++c) {
                QStringList cams;
                for (int i = 0; i < root->child(c)->childCount(); ++i)
                    cams << root->child(c)->child(i)->text(1);
                cards << root->child(c)->text(1) + "(" + cams.join(',') + ")";
            }
            roots << root->text(1) + ":" + cards.join(' ');
        }
        return roots.join(" | ");
    }
    QTreeWidgetItem* item(const QString& id) const { return list->tree()->findItemById(id); }
    QPushButton* button(const char* name) const { return list->findChild<QPushButton*>(name); }

    void record(void (DeviceListWidget::*signal)(QString), const QString& name)
    {
        // The connection belongs to the widget now in list; one put there later is not recorded.
        QObject::connect(list.get(), signal, [this, name](QString id) { requests << name + "(" + id + ")"; });
    }

    // Declared before list, so the widget is destroyed before the service it was given.
    FakeDeviceListService service;
    std::unique_ptr<DeviceListWidget> list;
    QStringList requests;
};
