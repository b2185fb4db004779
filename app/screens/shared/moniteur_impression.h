#pragma once
// The frame of the pages that follow this post's automatic printer (the print queue and the waiter
// orders): a spinner until the first read ends, then the page's lists. A page reads when it opens,
// on F5, when a list is pulled down, at each notification of the automatic printer and when the link
// to the server comes back; one read at a time, one more when asked meanwhile, and a notification
// that comes while the page is hidden gives one read when it is shown.

#include "core/widgets/tache.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/composants_impression.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>

class DatabaseService;
class ImpressionAutoService;
class QStackedWidget;
class SessionUtilisateur;

class MoniteurImpression : public QWidget {
    Q_OBJECT
public:
    virtual void _charger() = 0;

    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return chargementsTermines_; }

protected:
    MoniteurImpression(const QString& nom, DatabaseService* db, const SessionUtilisateur* session,
                       ImpressionAutoService* impression, QWidget* parent);

    // The last step of the subclass's constructor: follows the automatic printer and the link, then reads.
    void demarrer();
    // The pile under the title: the spinner, then `contenu` (made with the pile as parent).
    QStackedWidget* construirePile(QWidget* parent);
    // `contenu` under the place where a failed read of `quoi` says so.
    void ajouterContenu(QWidget* contenu, const QString& quoi);
    // The spinner while the first read runs, the content after it.
    void montrerPile();
    // `charge` once the first read has ended, "chargement" before.
    QString etatPile(const QString& charge) const;
    // The bar's "Vérifier" starts a pass; its switch runs `basculer` (with an automatic printer).
    void relierBarre(impressionecrans::BarreImpressionAuto* barre, std::function<void(bool)> basculer);
    void relierListe(impressionecrans::ListeDeuxSections* liste);

    // The bars show the automatic printer's state (none on this post: unavailable).
    virtual void montrerAutomate() = 0;
    // Shows what was read; the cards are rebuilt only when `cartesChangees`.
    virtual void afficher(bool cartesChangees) = 0;

    // Nothing can be read (no server or no session): the empty lists at once.
    void sansLecture();
    // One read: `lire` on a worker; `prendre` keeps what was read and says whether the cards changed;
    // a failed read leaves the cards as they were.
    template <class Lire, class Prendre>
    void relire(Lire lire, Prendre prendre) {
        if (!relectures_.commencer()) return;
        using Lu = std::invoke_result_t<Lire>;
        tache::lancer(this, std::move(lire), [this, prendre = std::move(prendre)](tache::Issue<Lu> r) {
            // A failed read keeps the cards shown and says so over them.
            const bool lu = echec_->lu(r);
            const bool changees = (lu && prendre(std::move(*r))) || chargement_;
            chargement_ = false;
            dejaLu_ = dejaLu_ || lu;
            contenu_->setVisible(!echec_->masque(!dejaLu_));
            ++chargementsTermines_;
            afficher(changees);
            if (relectures_.finir()) _charger();
        });
    }

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    ImpressionAutoService* auto_;

private:
    void _onAutoChanged();

    bool chargement_ = true;
    int chargementsTermines_ = 0;
    impressionecrans::Relectures relectures_;
    QStackedWidget* pile_ = nullptr;
    QWidget* attente_ = nullptr;
    QWidget* contenu_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    bool dejaLu_ = false;
};

namespace impressionecrans {

// Two lists show the same cards when their rows have the same keys, in the same order.
template <class T, class Cle>
bool memesCartes(const QList<T>& a, const QList<T>& b, Cle cle) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (cle(a[i]) != cle(b[i])) return false;
    return true;
}

// A card's status: printed, failed, or waiting.
void statutCarte(ContenuCarte& c, bool imprime, bool echec = false);

// The detail dialog's "Imprimer" ("Réimprimer" once printed): closes the dialog, then asks how to print.
void actionImprimerDetail(DialogueSuperpose* dlg, bool imprime, std::function<void()> imprimer);

}  // namespace impressionecrans
