#pragma once
// Pieces shared by the print queue page and the waiter-order monitor: the bar with the automatic
// printing switch and "Vérifier", the two-section list (pending, then recently printed) that reloads
// when pulled down, the job card and the print question with its three answers.

#include "core/widgets/icones.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <utility>

class DialogueSuperpose;
class Interrupteur;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace impressionecrans {

// How the two print pages schedule their reads: one at a time, one more when asked meanwhile, and a
// notification that comes while the page is hidden gives one read when it is shown.
class Relectures {
public:
    // False when a read runs: it will be followed by one more.
    bool commencer() {
        manquee_ = false;
        if (enCours_) {
            relire_ = true;
            return false;
        }
        enCours_ = true;
        return true;
    }
    // True when a read was asked during the one that ends.
    bool finir() {
        enCours_ = false;
        return std::exchange(relire_, false);
    }
    // True when the page should read now; otherwise it reads when shown.
    bool notifier(bool visible) {
        if (!visible) manquee_ = true;
        return visible;
    }
    bool montree() { return std::exchange(manquee_, false); }

private:
    bool enCours_ = false;
    bool relire_ = false;
    bool manquee_ = false;
};

// Material "description": the A4/A5 document, beside the receipt of the tickets.
constexpr auto kDocument = icones::Glyphe(0xe873);

// The bar above a list: "<n><suffixe>", then "Impression automatique" with its switch and "Vérifier".
class BarreImpressionAuto : public QWidget {
    Q_OBJECT
public:
    BarreImpressionAuto(const QString& suffixe, QWidget* parent = nullptr);
    void definirCompte(qsizetype n);
    // The service's state, shown without calling back.
    void definirEtat(bool actif, bool enCours, bool disponible);

    QLabel* compte() const { return compte_; }
    Interrupteur* interrupteur() const { return interrupteur_; }
    QPushButton* verifier() const { return verifier_; }

Q_SIGNALS:
    void basculee(bool valeur);  // the user's change only
    void verifierDemande();

private:
    QString suffixe_;
    QLabel* compte_;
    Interrupteur* interrupteur_;
    QPushButton* verifier_;
};

// A card that opens its detail when tapped (a press and release on it).
class CarteTouchable : public QFrame {
    Q_OBJECT
public:
    explicit CarteTouchable(QWidget* parent = nullptr);

Q_SIGNALS:
    void touchee();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void peindre(bool survol);
    bool appuye_ = false;
};

struct ContenuCarte {
    icones::Glyphe statut = icones::coche;
    RoleCouleur couleurStatut = RoleCouleur::succes;
    QString titre;
    QString sousTitre;
    // Why a job failed, on a line of its own; none when empty.
    QString raison;
    QString montant;
    QString infobulleImpression;
};

// The card of one job or order; `imprimer` receives its print button.
CarteTouchable* creerCarte(const ContenuCarte& c, QWidget* parent, QToolButton** imprimer);

// "En attente d'impression" with its cards or its empty text, a gap, "Déjà imprimées (récentes)"
// with its cards or its empty text. Pulled down from its top by 70 pixels, it asks to be reloaded.
class ListeDeuxSections : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kTirage = 70;

    ListeDeuxSections(const QString& videAttente, const QString& videImprimees, QWidget* parent = nullptr);
    // Replaces the cards (made with `corps()` as parent); the scroll position stays.
    void remplir(const QList<QWidget*>& attente, const QList<QWidget*>& imprimees);
    QWidget* corps() const { return corps_; }
    QLabel* videAttente() const { return videAttente_; }
    QLabel* videImprimees() const { return videImprimees_; }
    const QList<QWidget*>& cartesAttente() const { return attente_; }
    const QList<QWidget*>& cartesImprimees() const { return imprimees_; }

Q_SIGNALS:
    void tiree();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* corps_;
    QVBoxLayout* colAttente_;
    QVBoxLayout* colImprimees_;
    QLabel* videAttente_;
    QLabel* videImprimees_;
    QList<QWidget*> attente_;
    QList<QWidget*> imprimees_;
    int departTirage_ = -1;
    bool tire_ = false;
};

enum class ChoixImpression { ignorer, apercu, imprimer };

// The print question: a dialog that a tap beside it does not close, "Ignorer", "Aperçu", "Imprimer".
// `reponse` runs once with the choice (ignorer when it is closed otherwise).
DialogueSuperpose* demanderImpression(QWidget* contexte, icones::Glyphe glyphe, const QString& titre,
                                      const QString& question, std::function<void(ChoixImpression)> reponse);

}  // namespace impressionecrans
