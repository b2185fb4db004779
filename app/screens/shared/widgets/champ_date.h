#pragma once
// A date field of the client screens: its label above a framed box with a calendar icon and the
// date ("dd/MM/yyyy"). A tap opens the date picker (1 January 2020 to today, the field's date
// selected); a picked date is stored and announced, dismissing the picker changes nothing. The
// field's date itself may lie before the picker's earliest day. A screen that reads "now" from its
// clock gives the field that clock's today as the picker's last day.

#include <QDate>
#include <QWidget>

class QPushButton;

class ChampDate : public QWidget {
    Q_OBJECT
public:
    ChampDate(const QString& libelle, QDate date, QWidget* parent = nullptr);

    QDate date() const { return date_; }
    void definirDate(const QDate& d);
    void definirDernierJour(const QDate& d) { dernierJour_ = d; }
    QPushButton* bouton() const { return bouton_; }
    // Opens the picker (the tap).
    void ouvrirCalendrier();

Q_SIGNALS:
    void choisie(const QDate& date);

private:
    QDate date_;
    QDate dernierJour_;  // invalid: the computer's today
    QPushButton* bouton_;
};
