#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// The option boxes of the administrative tests (penalty, time limit): the whole text is
// selected when the box gets the focus, and Enter moves the focus on as Tab would.
class OptionBoxBehaviour : public QObject
{
    Q_OBJECT

public:
    // Installs the behaviour on `box` (owned by the box) and sets its input mask, if any.
    static void install(QLineEdit* box, const QString& inputMask = QString());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// The penalty factor a box shows: its leading number; blanks or no number read 0 (the panel
// then counts each error once).
double penaltyOfBox(const QString& shown);
// The time limit a box shows, as "hh:mm:ss" of its seconds: blanks read 0 and out-of-range
// fields carry over ("00:75:00" is 01:15:00). "00:00:00" means no limit.
QString timeLimitOfBox(const QString& shown);
