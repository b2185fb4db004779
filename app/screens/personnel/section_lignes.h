#pragma once
// A framed box of amount lines over a BoiteLignes: per type a tick box, its name and its amount
// field (editable only while ticked), and on request the box's total; edits go into the box at once.

#include "screens/personnel/personnel_etat.h"

#include <QFrame>

class QLabel;

class SectionLignes : public QFrame {
    Q_OBJECT
public:
    SectionLignes(const QString& titre, personnelecran::BoiteLignes* boite, const QString& texteVide, bool total,
                  QWidget* parent = nullptr);
    // Shows what the box holds now (after the box changed from outside).
    void montrer();

signals:
    void modifiee();

private:
    personnelecran::BoiteLignes* boite_;
    QLabel* total_ = nullptr;
};
