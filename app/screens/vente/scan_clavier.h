#pragma once
// A barcode scanner that types like a keyboard (the whole code within a few milliseconds, then Enter)
// into a field of the till other than the barcode field: the code goes where a scan goes and the
// field gets back what it held before the scan. A person's typing, slower, is left alone, as is a
// code the till does not know.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;

class ScanClavier : public QObject {
public:
    // Between two keys of one scan; a person's keys come farther apart.
    static constexpr qint64 kEcartMaxMs = 40;
    // The shortest code a scan gives (EAN-8).
    static constexpr int kLongueurMin = 8;

    ScanClavier(std::function<bool(const QString&)> estCode, std::function<void(const QString&)> scanner,
                QObject* parent = nullptr);
    void surveiller(QLineEdit* champ);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool touche(QLineEdit* champ, const QKeyEvent& e);
    void oublier();

    std::function<bool(const QString&)> estCode_;
    std::function<void(const QString&)> scanner_;
    QPointer<QLineEdit> champ_;
    QString avant_;
    int curseur_ = 0;
    QString code_;
    qint64 derniere_ = -1;
};
