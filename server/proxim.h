/*
 * Declares the typed client: each public operation passes its own command slot, the server
 * method's name and its arguments, in wire order, to the private call template. The class adds
 * nothing to qv::DSAdminClient but those slots, and the connection goes straight to that base.
 * Results come back in four forms: shared table packets, readers, streams, and objects derived
 * from a wire record. The last three are tied to the command in the method's slot. Out parameters
 * are plain references that are filled after the server has run, before the result is read.
 */
#pragma once

// The server proxy: one operation per server method of TServerMethods1 that
// this client calls, in wire order. A proxy lives for one call sequence on one
// open connection. What its calls return (objects, readers, streams) belongs
// to it and is released with it or when the same method runs again; callers
// copy out what they need first.

#include "baglantiu.h"
#include "connection.h"
#include "mobilstokunit.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>

// Cannot be copied or moved: the destructor is user-declared and the slots are unique_ptr members,
// so a proxy is passed by reference or pointer.
class TServerMethods1Client : public qv::DSAdminClient
{
public:
    // explicit keeps a bare connection pointer from turning into a proxy by conversion.
    explicit TServerMethods1Client(qv::DBXConnection *ADBXConnection);
    // Virtual through the base, so deleting a proxy through a qv::DSAdminClient pointer also
    // destroys its slots.
    ~TServerMethods1Client() override;

    // nullptr when the server answers null; owned by the proxy.
    TSonucBilgisi *BuyukGetir(const QString &idsi);
    // Object parameters are released once sent (pass a fresh copy); nullptr sends
    // null.
    std::shared_ptr<qv::TableData> StokAraGetir(const QString &kod,
                                                std::unique_ptr<TSonucBilgisi> bilgi);
    // The table methods return a shared qv::TableData packet rather than a command-owned reader,
    // so the caller can keep the table after the proxy is gone.
    std::shared_ptr<qv::TableData> YenilerVer2(std::int32_t carino);
    // cario comes before satici on the wire.
    std::shared_ptr<qv::TableData> KampanyaliVer2(std::int32_t cario, std::int32_t satici);
    std::shared_ptr<qv::TableData> StokHareketVer(std::int32_t carino, std::int32_t stokno);
    // 1 when the basket changed.
    std::int32_t SepetEkle2(std::unique_ptr<TSonucBilgisi> bilgim,
                            std::int32_t carino,
                            std::int32_t stokno,
                            const QString &barkod,
                            const QString &stokadi,
                            double miktar,
                            double kdv,
                            double fiyat,
                            double ind1,
                            std::int32_t verenid,
                            std::int32_t k,
                            double ind2,
                            double ind3,
                            double ind4);
    std::shared_ptr<qv::TableData> SepetVer2(std::int32_t carino);
    // Same inputs as SepetEkle2 in the same order, with _sepetsirano in the place where SepetEkle2
    // takes k.
    std::int32_t SepetGuncelle2(std::unique_ptr<TSonucBilgisi> bilgim,
                                std::int32_t carino,
                                std::int32_t stokno,
                                const QString &barkod,
                                const QString &stokadi,
                                double miktar,
                                double kdv,
                                double fiyat,
                                double ind1,
                                std::int32_t verenid,
                                std::int32_t _sepetsirano,
                                double ind2,
                                double ind3,
                                double ind4);
    // The object first, then satirno and aciklamam; the Integer result follows them.
    std::int32_t SepetSatirSil(std::unique_ptr<TSonucBilgisi> bilgi,
                               std::int32_t satirno,
                               const QString &aciklamam);
    std::int32_t SepetHepsiniSil(std::unique_ptr<TSonucBilgisi> bilgi);
    // No result: nothing is read back after the server has run it.
    void SepetSecimGuncelle(std::int32_t sirano, std::int32_t secim);
    QString CariVadeGunGecmismiBul(std::int32_t carino);
    // Readers are owned by the proxy's command and stay readable while other
    // methods of the same proxy run.
    qv::TableReader *TeslimVer();
    qv::TableReader *KargoVer();
    qv::TableReader *KargolarVer(std::int32_t gn);
    // The only operation with a bool result. The six inputs after BB keep this order on the wire.
    bool SiparisKaydet(std::unique_ptr<TSonucBilgisi> BB,
                       std::int32_t _carino,
                       std::int32_t _teslim,
                       std::int32_t _kargo,
                       const QString &_aciklama,
                       std::int32_t _verenid,
                       std::int32_t _kargoyeni);
    qv::TableReader *OncekiSiparisler(std::int32_t carino);
    qv::TableReader *SiparisAyrintisi2(std::int32_t carino, std::int32_t idnosu);
    // The object result is a TSiparisDipAyrinti owned by this slot's command, or nullptr when the
    // server answers null.
    TSiparisDipAyrinti *SiparisAytintisiDip(std::int32_t carino, std::int32_t siranosu);
    qv::TableReader *BakiyelerVer2(std::int32_t carino);
    std::int32_t BakiyeDuzenle(std::unique_ptr<TSonucBilgisi> k,
                               std::int32_t stokno,
                               std::int32_t sepetsirano,
                               std::int32_t siparissirano,
                               double Adet,
                               double Bakiye,
                               const QString &barkod);
    // Same parameters as BakiyeDuzenle, sent to a different server method on its own slot.
    std::int32_t BakiyeDegistir(std::unique_ptr<TSonucBilgisi> k,
                                std::int32_t stokno,
                                std::int32_t sepetsirano,
                                std::int32_t siparissirano,
                                double Adet,
                                double Bakiye,
                                const QString &barkod);
    // BakiyeDegistir's parameters with fiyat and ind appended.
    std::int32_t BakiyeFiyatDegistir(std::unique_ptr<TSonucBilgisi> k,
                                     std::int32_t stokno,
                                     std::int32_t sepetsirano,
                                     std::int32_t siparissirano,
                                     double Adet,
                                     double Bakiye,
                                     const QString &barkod,
                                     double fiyat,
                                     double ind);
    qv::TableReader *TumSiparislerVer(std::int32_t carino, std::int32_t stokno);
    qv::TableReader *CariEkstreVer(std::int32_t carino);
    qv::TableReader *FaturaGetir(std::int32_t carino, std::int32_t idnosu);
    qv::TableReader *FaturaAltGetir(std::int32_t idnosu);
    qv::TableReader *Tahsilat(std::int32_t idnosu);
    std::int32_t SanalposSiranoVer(std::int32_t idnosu);
    // Stream results are owned by the proxy's command; the out parameter is their
    // announced length.
    QIODevice *SAnalPosPdfVer(std::int32_t sirano, std::int64_t &boy);
    QString CariDurumVer(std::int32_t carino);
    qv::TableReader *CariAra(std::unique_ptr<TSonucBilgisi> bil, const QString &aranan);
    qv::TableReader *CariSepetVer(std::unique_ptr<TSonucBilgisi> bil, std::int32_t n);
    std::int32_t SepetSayisi(std::unique_ptr<TSonucBilgisi> bil);
    TTusSonuclari *TusSonuclariVer(std::unique_ptr<TSonucBilgisi> bil);
    // The size out comes after every input, which call requires in order to compile.
    QIODevice *RaporGetir(std::int32_t raporno,
                          std::int32_t bolum,
                          std::int32_t idno,
                          std::int32_t carino,
                          const QString &saticiadi,
                          double tarih1,
                          double tarih2,
                          std::int64_t &size);
    qv::TableReader *RaporAlinanSiparisler(std::unique_ptr<TSonucBilgisi> bilgi,
                                           double tarih1,
                                           double tarih2);
    qv::TableReader *RaporEnCokSatilanStoklar(std::unique_ptr<TSonucBilgisi> bilgi,
                                              double tarih1,
                                              double tarih2);
    QString KayanYaziGetir();
    // No inputs; size is the only argument and is filled before the stream is handed back.
    QIODevice *BannerResimVer(std::int64_t &size);
    QIODevice *BannerResimVer2(std::int64_t &size);
    QIODevice *BannerResimVer3(std::int64_t &size);
    std::int32_t AcilisReklamAdet();
    // sira is the only input; the TAcilisEkran result is owned by this slot's command.
    TAcilisEkran *AcilisREklamVer(std::int32_t sira);
    // No arguments; the object result is read from the first ordinal.
    TAcilisEkranlariki *AcilisEkranlarVer2();
    qv::TableReader *BalonGetir(std::unique_ptr<TSonucBilgisi> bil);
    // Sixteen String inputs whose order is the wire order; the Integer result follows them.
    std::int32_t MailGonserCari(const QString &idsi,
                                const QString &baslik,
                                const QString &firmaadi,
                                const QString &adres1,
                                const QString &adres2,
                                const QString &ilce,
                                const QString &sehir,
                                const QString &telefon,
                                const QString &fax,
                                const QString &vd,
                                const QString &vn,
                                const QString &yetkili,
                                const QString &kullaniciadi,
                                const QString &sifre,
                                const QString &mail,
                                const QString &kargoambar);
    // MailGonserCari's inputs with konu appended as the last one.
    std::int32_t MailGonserCariNormal(const QString &idsi,
                                      const QString &baslik,
                                      const QString &firmaadi,
                                      const QString &adres1,
                                      const QString &adres2,
                                      const QString &ilce,
                                      const QString &sehir,
                                      const QString &telefon,
                                      const QString &fax,
                                      const QString &vd,
                                      const QString &vn,
                                      const QString &yetkili,
                                      const QString &kullaniciadi,
                                      const QString &sifre,
                                      const QString &mail,
                                      const QString &kargoambar,
                                      const QString &konu);
    // The object result is owned by this slot's command, or nullptr when the server answers null.
    TMobilCariBilgisi *MobilCariBilgisiGetir(std::int32_t sirano, const QString &_idsi);
    // Same shape as SAnalPosPdfVer: one Integer input, the length out and a stream result.
    QIODevice *ResimVer5(std::int32_t stokno, std::int64_t &boy);

private:
    // Runs a method on its command slot with these arguments (proxim.cpp).
    template<class R, class... Args>
    R call(std::unique_ptr<qv::DBXCommand> &slot, const char *method, Args &&...args);

    // One slot per public operation, and each operation passes only its own slot to call, so no
    // two operations share a command.
    std::unique_ptr<qv::DBXCommand> FBuyukGetirCommand;
    std::unique_ptr<qv::DBXCommand> FStokAraGetirCommand;
    std::unique_ptr<qv::DBXCommand> FYenilerVer2Command;
    std::unique_ptr<qv::DBXCommand> FKampanyaliVer2Command;
    std::unique_ptr<qv::DBXCommand> FStokHareketVerCommand;
    std::unique_ptr<qv::DBXCommand> FSepetEkle2Command;
    std::unique_ptr<qv::DBXCommand> FSepetVer2Command;
    std::unique_ptr<qv::DBXCommand> FSepetGuncelle2Command;
    std::unique_ptr<qv::DBXCommand> FSepetSatirSilCommand;
    std::unique_ptr<qv::DBXCommand> FSepetHepsiniSilCommand;
    std::unique_ptr<qv::DBXCommand> FSepetSecimGuncelleCommand;
    std::unique_ptr<qv::DBXCommand> FCariVadeGunGecmismiBulCommand;
    std::unique_ptr<qv::DBXCommand> FTeslimVerCommand;
    std::unique_ptr<qv::DBXCommand> FKargoVerCommand;
    std::unique_ptr<qv::DBXCommand> FKargolarVerCommand;
    std::unique_ptr<qv::DBXCommand> FSiparisKaydetCommand;
    std::unique_ptr<qv::DBXCommand> FOncekiSiparislerCommand;
    std::unique_ptr<qv::DBXCommand> FSiparisAyrintisi2Command;
    std::unique_ptr<qv::DBXCommand> FSiparisAytintisiDipCommand;
    std::unique_ptr<qv::DBXCommand> FBakiyelerVer2Command;
    std::unique_ptr<qv::DBXCommand> FBakiyeDuzenleCommand;
    std::unique_ptr<qv::DBXCommand> FBakiyeDegistirCommand;
    std::unique_ptr<qv::DBXCommand> FBakiyeFiyatDegistirCommand;
    std::unique_ptr<qv::DBXCommand> FTumSiparislerVerCommand;
    std::unique_ptr<qv::DBXCommand> FCariEkstreVerCommand;
    std::unique_ptr<qv::DBXCommand> FFaturaGetirCommand;
    std::unique_ptr<qv::DBXCommand> FFaturaAltGetirCommand;
    std::unique_ptr<qv::DBXCommand> FTahsilatCommand;
    std::unique_ptr<qv::DBXCommand> FSanalposSiranoVerCommand;
    std::unique_ptr<qv::DBXCommand> FSAnalPosPdfVerCommand;
    std::unique_ptr<qv::DBXCommand> FCariDurumVerCommand;
    std::unique_ptr<qv::DBXCommand> FCariAraCommand;
    std::unique_ptr<qv::DBXCommand> FCariSepetVerCommand;
    std::unique_ptr<qv::DBXCommand> FSepetSayisiCommand;
    std::unique_ptr<qv::DBXCommand> FTusSonuclariVerCommand;
    std::unique_ptr<qv::DBXCommand> FRaporGetirCommand;
    std::unique_ptr<qv::DBXCommand> FRaporAlinanSiparislerCommand;
    std::unique_ptr<qv::DBXCommand> FRaporEnCokSatilanStoklarCommand;
    std::unique_ptr<qv::DBXCommand> FKayanYaziGetirCommand;
    std::unique_ptr<qv::DBXCommand> FBannerResimVerCommand;
    std::unique_ptr<qv::DBXCommand> FBannerResimVer2Command;
    std::unique_ptr<qv::DBXCommand> FBannerResimVer3Command;
    std::unique_ptr<qv::DBXCommand> FAcilisReklamAdetCommand;
    std::unique_ptr<qv::DBXCommand> FAcilisREklamVerCommand;
    std::unique_ptr<qv::DBXCommand> FAcilisEkranlarVer2Command;
    std::unique_ptr<qv::DBXCommand> FBalonGetirCommand;
    std::unique_ptr<qv::DBXCommand> FMailGonserCariCommand;
    std::unique_ptr<qv::DBXCommand> FMailGonserCariNormalCommand;
    std::unique_ptr<qv::DBXCommand> FMobilCariBilgisiGetirCommand;
    // The last slot. A new operation needs a slot here, a declaration above and a definition in
    // proxim.cpp that passes this slot to call.
    std::unique_ptr<qv::DBXCommand> FResimVer5Command;
};
