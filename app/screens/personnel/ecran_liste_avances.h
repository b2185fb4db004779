#pragma once
// The frame the advances and repayments screens share over the personnel lists' one: the period's ends,
// the employee and type drop-downs, the register and accounting totals, the last total, and a tap on a row
// printing it or cancelling it where the state allows. The screen gives what printing and cancelling a row
// do, its own buttons and totals, its rows and its load.

#include "screens/personnel/ecran_liste_personnel.h"
#include "screens/personnel/personnel_etat.h"
#include "services/personnel/avances_salaire_service.h"
#include "services/personnel/employes_service.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>

#include <optional>
#include <type_traits>
#include <utility>

template <class Etat, class Modele>
class EcranListeAvances : public EcranListePersonnel {
public:
    void definirDu(const QDateTime& d) { poserBorne(etat_.du, champDu(), d); }
    void definirAu(const QDateTime& d) { poserBorne(etat_.au, champAu(), d); }
    void choisirEmploye(std::optional<qint64> id) { choisirFiltre(etat_.employe, employe_, id); }
    void choisirType(const std::optional<QString>& type) { choisirFiltre(etat_.type, type_, type); }

    const Etat& etat() const { return etat_; }
    Modele* modele() const { return modele_; }
    QPushButton* boutonNouveau() const { return nouveau_; }
    QLabel* texteTotalCaisse() const { return caisse_; }
    QLabel* texteTotalComptable() const { return comptable_; }
    QLabel* texteTotal() const { return total_; }

protected:
    EcranListeAvances(const QString& nom, const QString& titre, const QString& texteVide, DatabaseService& db,
                      const SessionUtilisateur& session, ImprimanteTicket& imprimante, const Horloge& horloge,
                      QWidget* parent)
        : EcranListePersonnel(nom, icones::billets, titre, texteVide, db, session, imprimante, horloge, parent),
          _service(db, session),
          _employesService(db, session),
          etat_(horloge.maintenant()) {}

    // The frame over `modele` (its columns' `poids`), the period's ends and the two drop-downs named after
    // `suffixe`, the types ("Tous les types" first, then `types`).
    void construireFiltres(Modele* modele, QList<int> poids, const QString& suffixe,
                           const QList<std::pair<QString, QVariant>>& types) {
        modele_ = modele;
        construireCadre(modele_, std::move(poids), 2, etat_.du, etat_.au);
        surDu = [this](const QDateTime& d) { definirDu(d); };
        surAu = [this](const QDateTime& d) { definirAu(d); };
        employe_ = ajouterChoixEmploye(QStringLiteral("filtreEmploye") + suffixe,
                                       [this](std::optional<qint64> id) { choisirEmploye(id); });
        type_ = ajouterChoixTexte(QStringLiteral("filtreType") + suffixe, 140,
                                  [this](const std::optional<QString>& v) { choisirType(v); });
        ajouterOptions(type_,
                       QList<std::pair<QString, QVariant>>{{QStringLiteral("Tous les types"), QVariant()}} + types);
    }
    // The register and accounting totals, named after `suffixe`.
    void ajouterTotauxCaisse(const QString& caisse, const QString& comptable, const QString& suffixe) {
        caisse_ = ajouterTotal(caisse, QStringLiteral("totalCaisse") + suffixe, 14, apparence::Ton::erreur,
                               [this] { return personnelecran::_nf(etat_.totalCaisse()); });
        comptable_ =
            ajouterTotal(comptable, QStringLiteral("totalComptable") + suffixe, 14, apparence::Ton::avertissement,
                         [this] { return personnelecran::_nf(etat_.totalComptable()); });
    }
    // The last total, the rows' taps (`imprimer` and `annuler` take the tapped row), then the first show and
    // the first load.
    template <class Total, class Imprimer, class Annuler>
    void terminer(const QString& libelle, const QString& nom, Total total, Imprimer imprimer, Annuler annuler) {
        total_ = ajouterTotal(libelle, nom, 18, apparence::Ton::accent, std::move(total));
        surClic([this, imprimer = std::move(imprimer), annuler = std::move(annuler)](int rang, int colonne) {
            // A copy: the cancellation reloads the rows.
            const auto ligne = modele_->ligne(rang);
            if (colonne == Modele::Imprimer) imprimer(ligne);
            if (colonne == Modele::Annuler && Etat::annulable(ligne, session_)) annuler(ligne);
        });
        remplirChoixEmployes(employe_, etat_.employes, etat_.employe);
        afficher();
        _charger();
    }

    // One load of the period: on a worker `lire` reads the rows from the service and the ends, then the
    // employees; `prendre` takes the rows, the employees go to the state and the employee drop-down.
    template <class Lire, class Prendre>
    void lirePeriode(Lire lire, const QString& texteEchec, Prendre prendre) {
        using Lignes = std::invoke_result_t<Lire&, const AvancesSalaireService&, const QDateTime&, const QDateTime&>;
        struct Lu {
            Lignes lignes;
            QList<Employe> employes;
        };
        lireListe(
            etat_.chargement,
            [s = _service, e = _employesService, du = etat_.du, au = etat_.au, lire = std::move(lire)] {
                Lu l{lire(s, du, au), {}};
                l.employes = e.getEmployes();
                return l;
            },
            texteEchec,
            [this, prendre = std::move(prendre)](const Lu& l) {
                prendre(l.lignes);
                etat_.employes = l.employes;
                remplirChoixEmployes(employe_, etat_.employes, etat_.employe);
            });
    }

    AvancesSalaireService _service;
    EmployesService _employesService;
    Etat etat_;
    Modele* modele_ = nullptr;
    QComboBox* employe_ = nullptr;
    QComboBox* type_ = nullptr;
    QPushButton* nouveau_ = nullptr;
    QLabel* caisse_ = nullptr;
    QLabel* comptable_ = nullptr;
    QLabel* total_ = nullptr;
};
