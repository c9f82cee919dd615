// The window's field-to-control index: every field the list shows has its
// control, page and mark on the real window, and a form that lacks a field's
// control, or has one of another kind, is refused when the index is built.
#include "ui/binding/FieldControls.h"
#include "WindowDriver.h"

#include <QLabel>

#include <stdexcept>

class FieldControlsTest : public QObject {
    Q_OBJECT

private slots:
    void everyShownFieldHasItsControlPageAndMark()
    {
        TWindowDriver w;
        const TFieldControls& fields = w.Window().Fields();
        std::size_t shown = 0;
        for (const TFieldInfo& field : AllFields()) {
            if (!field.control)
                continue;
            ++shown;
            const TFieldControl& entry = fields.Of(field);
            const QByteArray name(field.name);
            QCOMPARE(entry.control, w.Find(QLatin1String(field.control)));
            QCOMPARE(fields.Find(entry.control), &entry);
            QVERIFY2(entry.page && entry.page == w.PageOf(entry.control), name);
            QCOMPARE(w.Pages()->indexOf(entry.page), entry.tab);
            // The mark goes where the technician reads the field's caption,
            // or on the control itself where none stands beside it.
            if (auto* label = qobject_cast<QLabel*>(entry.markCarrier))
                QVERIFY2(label->text() == QLatin1String(field.label), name);
            else if (auto* box = qobject_cast<QCheckBox*>(entry.markCarrier))
                QVERIFY2(box->text() == QLatin1String(field.label), name);
            else
                QVERIFY2(entry.markCarrier == entry.control && !entry.markOnCaption, name);
        }
        QCOMPARE(fields.All().size(), shown);
        QCOMPARE(fields.Find(w.Find(QStringLiteral("cb_com"))), nullptr);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, fields.Of(Field("heart_data")));
    }

    // The first field of the list is baud_rate, a list.
    void aFormWithoutTheFieldsControlOfItsKindIsRefused_data()
    {
        QTest::addColumn<bool>("withAnEdit");
        QTest::newRow("no control") << false;
        QTest::newRow("an edit where the list belongs") << true;
    }
    void aFormWithoutTheFieldsControlOfItsKindIsRefused()
    {
        QFETCH(bool, withAnEdit);
        QWidget form;
        auto* pages = new QTabWidget(&form);
        if (withAnEdit)
            (new TEdit(pages))->setObjectName(QStringLiteral("cb_baudrate"));
        QString message;
        try {
            TFieldControls fields(form, *pages);
        } catch (const std::logic_error& error) {
            message = QString::fromLatin1(error.what());
        }
        QVERIFY2(message.endsWith(QStringLiteral("field: baud_rate")), qPrintable(message));
    }
};

QTEST_MAIN(FieldControlsTest)
#include "FieldControlsTest.moc"
