#pragma once
// The stock correction dialog: sets the shop or the warehouse stock of one product to a new
// absolute quantity, with a mandatory reason. It checks the entry, hands the quantity and the reason
// to the row's correction (the screen reports the outcome) and closes when that is done. Only the
// role "super_admin" ever reaches it: the screen gives the list no correction otherwise.

#include "core/widgets/dialogue_superpose.h"
#include "models/stock.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// (new quantity, reason, then "done").
using ValiderCorrection = std::function<void(double, const QString&, std::function<void()>)>;

class FormCorrectionStock : public DialogueSuperpose {
    Q_OBJECT
public:
    FormCorrectionStock(QWidget* contexte, StockProduit produit, QString origine, double quantiteActuelle,
                        ValiderCorrection onValider);

    void _submit();
    QLineEdit* _qteC() const { return qte_; }
    QPlainTextEdit* champMotif() const { return motif_; }
    QString texteErreur() const;
    QString titre() const { return titre_; }
    QString texteActuel() const;
    bool enregistrement() const { return saving_; }

private:
    StockProduit produit_;
    QString origine_;
    ValiderCorrection onValider_;
    QString titre_;
    QLabel* actuel_;
    QLineEdit* qte_;
    QPlainTextEdit* motif_;
    QLabel* erreur_;
    QPushButton* enregistrer_;
    QWidget* anneau_;
    bool saving_ = false;
};
