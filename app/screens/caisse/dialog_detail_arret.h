#pragma once
// The full detail of one stored closing: period, system summary (inflows, outflows, nets by mode),
// the physical count with its differences, the stock and general differences, the notes. It reads
// nothing: everything comes from the closing given. Its actions close it first, then hand the
// reprint or the cancellation back to the opener.

#include "core/widgets/dialogue_superpose.h"
#include "models/arret_caisse.h"

#include <functional>

class QPushButton;

class DialogDetailArret : public DialogueSuperpose {
    Q_OBJECT
public:
    DialogDetailArret(QWidget* contexte, ArretHistorique arret, bool estDernierActif, bool peutAnnuler,
                      std::function<void()> onReimprimer, std::function<void()> onAnnuler);

    // The dialog's width and its content's height for a screen W × H.
    static int largeurPour(int W);
    static int hauteurContenuPour(int H);
    // Whether the cancel action is offered.
    static bool offreAnnulation(const ArretHistorique& a, bool estDernierActif, bool peutAnnuler);

    const ArretHistorique& arret() const { return arret_; }
    QPushButton* boutonReimprimer() const { return reimprimer_; }
    QPushButton* boutonAnnuler() const { return annuler_; }  // null when not offered

private:
    void construire(int W, int H);
    void construireTitre(bool large);
    void construireActions();
    void lancer(const std::function<void()>& action);

    ArretHistorique arret_;
    std::function<void()> onReimprimer_;
    std::function<void()> onAnnuler_;
    QPushButton* reimprimer_ = nullptr;
    QPushButton* annuler_ = nullptr;
    bool offreAnnulation_ = false;
};
