// The port list: the four fixed names, then the ports the system has at the
// moment the list is opened, each time afresh; the typed text stays.

#include "ui/exchange/PortListFiller.h"

#include "link/SerialLine.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

using TPorts = QList<QPair<QString, QString>>;

class PortListFillerTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        list_ = std::make_unique<QComboBox>();
        list_->setEditable(true);
        list_->addItems({"com1", "com2", "com3", "com4"});
        new TPortListFiller(list_.get(), [this] { return ports_; });
    }

    void eachOpeningShowsThePortsOfThatMoment()
    {
        ports_ = {{"/dev/ttyUSB0", "USB serial adapter"}, {"/dev/ttyACM0", "Modem"}};
        list_->setEditText("/dev/ttyUSB0");
        Open();
        QCOMPARE(Items(), QStringList({"com1", "com2", "com3", "com4", "/dev/ttyUSB0", "/dev/ttyACM0"}));
        QCOMPARE(list_->itemData(4, Qt::ToolTipRole).toString(), QStringLiteral("USB serial adapter"));
        QCOMPARE(list_->itemData(5, Qt::ToolTipRole).toString(), QStringLiteral("Modem"));
        QCOMPARE(list_->currentText(), QStringLiteral("/dev/ttyUSB0"));

        // The adapter is pulled: the next opening no longer lists it, and the typed text stays.
        ports_ = {{"/dev/ttyACM0", "Modem"}};
        Open();
        QCOMPARE(Items(), QStringList({"com1", "com2", "com3", "com4", "/dev/ttyACM0"}));
        QCOMPARE(list_->currentText(), QStringLiteral("/dev/ttyUSB0"));
    }

    void aPortAFixedNameOpensIsNotListedTwice()
    {
        ports_ = {{PortDeviceName("com2"), "Built-in port"}, {"/dev/ttyUSB3", "Adapter"}};
        Open();
        QCOMPARE(Items(), QStringList({"com1", "com2", "com3", "com4", "/dev/ttyUSB3"}));
        // Its description still tells which fixed name is that port.
        QCOMPARE(list_->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("Built-in port"));
        QCOMPARE(list_->itemData(0, Qt::ToolTipRole).toString(), QString());

        ports_ = {{"/dev/ttyUSB3", "Adapter"}};
        Open();
        QCOMPARE(list_->itemData(1, Qt::ToolTipRole).toString(), QString());
    }

    void typedTextIsKeptWhenItNamesNoItem()
    {
        list_->setEditText("my port");
        Open();
        QCOMPARE(list_->currentText(), QStringLiteral("my port"));
    }

private:
    void Open()
    {
        list_->setFocus();
        QTest::keyClick(list_.get(), Qt::Key_F4);
        list_->hidePopup();
    }

    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < list_->count(); ++i)
            items << list_->itemText(i);
        return items;
    }

    std::unique_ptr<QComboBox> list_;
    TPorts ports_;
};

QTEST_MAIN(PortListFillerTest)
#include "PortListFillerTest.moc"
