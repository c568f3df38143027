// The spin box and the shadow label.
#include "widgets/LbEtiqueta.h"
#include "widgets/SpText.h"
#include "widgets/TxtBoxDB.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

class TestSpareControls : public QObject
{
    Q_OBJECT

private slots:
    void arrowsStepTheLeadingNumber_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("expected");
        // An empty field counts as 0, so one step down gives -1.
        QTest::newRow("down on an empty field") << "" << false << "-1";
        // The number is read up to the first character that doesn't belong to it, and the step
        // writes back the number alone: "7 apples" becomes "6".
        QTest::newRow("down on text after a number") << "7 apples" << false << "6";
        QTest::newRow("up") << "7" << true << "8";
        QTest::newRow("up below zero") << "-3" << true << "-2";
        // The program's language's form (Spanish here), also from a point typed as in C.
        QTest::newRow("down keeps the fraction") << "2,5" << false << "1,5";
        // The point is accepted on reading, but the result is written with a comma: 2.5 - 1 gives
        // "1,5".
        QTest::newRow("a point read as the decimal") << "2.5" << false << "1,5";
    }
    void arrowsStepTheLeadingNumber()
    {
        QFETCH(QString, start);
        QFETCH(bool, up);
        QFETCH(QString, expected);
        SpText spin;
        spin.txtBox->setText(start);
        // Clicking the arrow itself also tests that the button is connected to the field.
        QTest::mouseClick(up ? spin.upButton : spin.downButton, Qt::LeftButton);
        QCOMPARE(spin.txtBox->Text(), expected);
    }

    void captionGoesToBothLabels()
    {
        LbEtiqueta label;
        label.setCaption(QStringLiteral("ALUMNOS"));
        QCOMPARE(label.Caption(), QStringLiteral("ALUMNOS"));
        // The labels are found by object name here and by index 1 and 2 below, so names and array
        // have to stay in step.
        for (const char* name : {"lbEtiqueta_1", "lbEtiqueta_2"})
            QCOMPARE(label.findChild<QLabel*>(QLatin1String(name))->text(), QStringLiteral("ALUMNOS"));
        // Label 2 has a light grey text of its own, which setting the caption must not change.
        QCOMPARE(label.lbEtiqueta[2]->palette().color(QPalette::WindowText), QColor(192, 192, 192));
    }

    void fontGoesToBothLabels()
    {
        LbEtiqueta label;
        const QFont font(QStringLiteral("Courier"), 20);
        label.setFont(font);
        // Both labels have to carry the same font, or the two copies of the text would no longer
        // match in size.
        QCOMPARE(label.lbEtiqueta[1]->font(), font);
        QCOMPARE(label.lbEtiqueta[2]->font(), font);
    }
};

QTEST_MAIN(TestSpareControls)
#include "test_spare_controls.moc"
