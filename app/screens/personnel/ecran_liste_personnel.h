#pragma once
// The frame the salary payments, advances, repayments and sanctions screens share: the title bar with its refresh
// button, the filter bar (the period bar, the screen's drop-downs, "Filtrer", the screen's
// buttons; it scrolls sideways on a narrow window), the list with its waiting, empty and failed-read states, and
// the footer with the count and the totals. Periods and drop-downs change nothing until the screen
// reloads or filters; the screen reads "now" from its clock.

#include "core/utils/horloge.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/tache.h"
#include "models/personnel.h"
#include "models/resultat_annulation.h"
#include "screens/personnel/impression_personnel.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class BarrePeriode;
class ChampDate;
class DatabaseService;
class ImprimanteTicket;
class SessionUtilisateur;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class DialogueSuperpose;

namespace personnelecran {
// The meaning colours of the lists, lighter in the dark theme.
QColor couleurCaisse();
QColor couleurComptable();
QColor couleurSalaire();
QColor couleurRembourse();
// A 10 % tint of a colour over the list's background.
QColor teinte(const QColor& c);
// The icon (DecorationRole) or the tooltip (ToolTipRole) of a row's action cell, nothing when the row
// does not allow it; the print and cancel actions have their fixed looks.
QVariant celluleAction(int role, icones::Glyphe g, const QColor& couleur, const QString& infobulle,
                       bool permise = true);
QVariant celluleImprimer(int role, const QString& infobulle = QStringLiteral("Imprimer"));
QVariant celluleModifier(int role, bool permise);
QVariant celluleAnnuler(int role, bool permise);
}  // namespace personnelecran

// The rows of one list; the subclass gives the columns.
template <class T>
using ModeleListePersonnel = ModeleListe<T>;

class EcranListePersonnel : public QWidget {
    Q_OBJECT
public:
    int chargementsTermines() const { return termines_; }
    QTableView* table() const { return table_; }
    QLabel* texteNombre() const { return nombre_; }
    ChampDate* champDu() const;
    ChampDate* champAu() const;
    // Shows the waiting text, the empty text, the failed read's text or the rows.
    bool afficheVide() const;
    bool afficheEchec() const;
    QLabel* texteEchec() const { return echec_; }

    virtual void _charger() = 0;

signals:
    // A dialog of the screen just opened (tests follow it).
    void dialogOuvert(QWidget* dialogue);

protected:
    EcranListePersonnel(const QString& nom, icones::Glyphe g, const QString& titre, const QString& texteVide,
                        DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                        const Horloge& horloge, QWidget* parent);
    // Builds the frame: call once the subclass has set up its model.
    void construireCadre(QAbstractTableModel* modele, QList<int> poids, int actions, const QDateTime& du,
                         const QDateTime& au);
    QComboBox* ajouterChoix(const QString& nom, int largeurMin, std::function<void(const QVariant&)> choisi);
    // The employee drop-down ("Tous les salariés" first), filled by remplirChoixEmployes.
    // A drop-down of text values, its first item ("all") giving none.
    QComboBox* ajouterChoixTexte(const QString& nom, int largeurMin,
                                 std::function<void(const std::optional<QString>&)> choisi);
    QComboBox* ajouterChoixEmploye(const QString& nom, std::function<void(std::optional<qint64>)> choisi);
    static void remplirChoixEmployes(QComboBox* c, const QList<Employe>& employes, std::optional<qint64> choisi);
    // A filter chosen (from its drop-down or a test): the state's value, its drop-down, the rows.
    template <class T>
    void choisirFiltre(std::optional<T>& filtre, QComboBox* c, const std::optional<T>& valeur) {
        filtre = valeur;
        placer(c, valeur ? QVariant::fromValue(*valeur) : QVariant());
        afficher();
    }
    // A tap on a row's cell, with its row and column.
    void surClic(std::function<void(int rang, int colonne)> clic);
    // Opens a writing dialog: once it has saved, it closes and the list reloads.
    template <class Dialogue>
    void ouvrirDialogue(Dialogue* d) {
        connect(d, &Dialogue::enregistre, this, [this, d] {
            d->fermer(1);
            _charger();
        });
        d->ouvrir();
        emit dialogOuvert(d);
    }
    // One load: `chargement` set while `lire` runs on a worker; then `prendre` takes what was read, or
    // the failure shows `texteEchec` (the service's own words first); the rows are shown either way.
    template <class Lire, class Prendre>
    void lireListe(bool& chargement, Lire lire, const QString& texteEchec, Prendre prendre) {
        chargement = true;
        afficher();
        using Lu = std::invoke_result_t<Lire>;
        tache::lancer(this, std::move(lire),
                      [this, &chargement, texteEchec, prendre = std::move(prendre)](tache::Issue<Lu> r) {
                          chargement = false;
                          // A list that could not be read is never shown as holding nothing.
                          if (!r.ok()) {
                              termineEnEchec(tache::texteEchec(r, texteEchec));
                          } else {
                              prendre(*r);
                              termine();
                          }
                          afficher();
                      });
    }
    // Shows the state: its filtered rows, the count and the totals.
    virtual void afficher() = 0;
    // Asks `question` under `titre`; on "Oui, annuler" runs `annuler` on a worker, then shows
    // `texteSucces` and reloads, or the refusal in the service's words ("Impossible d'annuler" else).
    void annulerApresConfirmation(const QString& titre, const QString& question, const QString& nomDialogue,
                                  std::function<ResultatAnnulation()> annuler, const QString& texteSucces);
    void ajouterBouton(QPushButton* b);
    // The "Nouveau …" button after the filters, for a user `permis` to write (none otherwise).
    QPushButton* ajouterNouveau(bool permis, const QString& texte, const QString& nom, std::function<void()> ouvrir);
    // A drop-down's items, (label, value); the first, "all", holds no value.
    static void ajouterOptions(QComboBox* c, const QList<std::pair<QString, QVariant>>& options);
    // A footer total, its text `valeur` refreshed by each `montrer`.
    QLabel* ajouterTotal(const QString& libelle, const QString& nom, int taille, apparence::Ton ton,
                         std::function<QString()> valeur);
    // The rows' state, the footer's count `nombre` and its totals.
    void montrer(bool chargement, bool vide, const QString& nombre);
    // `lignes` in `modele`, then the state's load, count and totals as `montrer` shows them.
    template <class Modele, class Etat, class T>
    void montrerLignes(Modele* modele, const Etat& etat, const QList<T>& lignes) {
        modele->definir(lignes);
        montrer(etat.chargement, lignes.isEmpty(), etat.texteNombre());
    }
    // A row's document: its ticket, its preview or its A4/A5 page, through the post's printer.
    void imprimer(const QString& titre, impressionpersonnel::Fabrique fabrique);
    // A period's bound chosen: the state's and its date field's.
    void poserBorne(QDate& borne, ChampDate* champ, const QDate& valeur);
    void poserBorne(QDateTime& borne, ChampDate* champ, const QDateTime& valeur);
    // A load came back: read, or failed with `texte` (the red bar). A failed load keeps the rows of the
    // last good one; with none, `texte` stands where the empty text would claim there is nothing.
    void termine();
    void termineEnEchec(const QString& texte);
    void resizeEvent(QResizeEvent* e) override;
    // Sets a drop-down on the item holding `v` (the first, "all", when none does).
    static void placer(QComboBox* c, const QVariant& v);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    // The post's printer, whose settings shape the printed tickets.
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    std::function<void(const QDateTime&)> surDu, surAu;
    // Set before construireCadre: the suffix of the parts' object names (the screen's name when empty),
    // whether the dates stop at today, and the least width and the margin of the list's columns.
    QString suffixe_;
    bool jusquAujourdhui_ = true;
    int largeurMinListe_ = 520;
    int margeListe_ = 4;

private:
    void disposer();

    QString nom_, titre_, texteVide_;
    icones::Glyphe glyphe_;
    int termines_ = 0;
    QList<int> poids_;
    int actions_ = 0;
    BarrePeriode* periode_ = nullptr;
    QHBoxLayout* filtres_ = nullptr;
    int positionChoix_ = 1;
    QStackedWidget* pile_ = nullptr;
    QTableView* table_ = nullptr;
    QHBoxLayout* pied_ = nullptr;
    QLabel* nombre_ = nullptr;
    QLabel* echec_ = nullptr;
    QList<std::pair<QLabel*, std::function<QString()>>> totaux_;
    bool enEchec_ = false;
};
