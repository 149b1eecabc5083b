/*
 * Turns each client method into one server call whose wire signature is worked out at compile time
 * from the method's C++ parameter and result types. The generic call template sorts the arguments
 * into inputs and Out-wrapped out parameters, gets the command for that method and signature from
 * the method's own slot, sets the inputs by ordinal and executes. It then reads the outs and
 * finally the result from the ordinals that follow. Object results are unmarshalled and handed to
 * that command, so the typed methods below only pass their slot, the server method name and their
 * arguments in wire order.
 */
#include "proxim.h"

#include "marshal.h"

#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

using WT = qv::wire::WireType;

namespace {

// An out parameter: read back into the caller's variable after the call.
template<class T>
struct Out
{
    // A reference, not a copy: call assigns through it after execution, so the caller's own
    // variable receives the value. That variable must live until call returns.
    T &target;
};

// Wraps a caller's variable so call treats it as an out parameter; out(boy) in SAnalPosPdfVer, for
// example, makes boy receive the announced stream length once the server has run.
template<class T>
Out<T> out(T &target)
{
    return {target};
}

// Tells Out arguments from inputs once cv and reference are stripped; wireType, outsLast and both
// lambdas in call branch on it.
template<class T>
constexpr bool isOut = false;
template<class T>
constexpr bool isOut<Out<T>> = true;

// True only for a unique_ptr to a type derived from qv::wire::Record, which is the form object
// inputs are passed in.
template<class T>
constexpr bool isRecordOwner = false;
template<class T>
constexpr bool isRecordOwner<std::unique_ptr<T>> = std::is_base_of_v<qv::wire::Record, T>;

// True only for a raw pointer to a Record-derived type, which is the form object results are
// returned in.
template<class T>
constexpr bool isRecordPointer = false;
template<class T>
constexpr bool isRecordPointer<T *> = std::is_base_of_v<qv::wire::Record, T>;

// Depends on its template argument, so the static_assert at the end of wireType fires only when an
// unmapped type is actually used, not every time the template is parsed.
template<class>
constexpr bool noWireType = false;

// The wire type a C++ parameter or result travels as. Only exact types: an
// int that is not 32 bits or a float must not slip through as something else.
template<class T>
constexpr WT wireType()
{
    using U = std::remove_cvref_t<T>;
    // void maps to None, so a method without a result, such as SepetSecimGuncelle, still gives
    // command a result type.
    if constexpr (std::is_void_v<U>)
        return WT::None;
    else if constexpr (std::is_same_v<U, std::int32_t>)
        return WT::Integer;
    else if constexpr (std::is_same_v<U, std::int64_t>)
        return WT::Int64;
    else if constexpr (std::is_same_v<U, double>)
        return WT::Double;
    else if constexpr (std::is_same_v<U, bool>)
        return WT::Boolean;
    else if constexpr (std::is_same_v<U, QString>)
        return WT::String;
    else if constexpr (isRecordOwner<U> || isRecordPointer<U>)
        return WT::Object;
    else if constexpr (std::is_same_v<U, std::shared_ptr<qv::TableData>>)
        return WT::DataPacket;
    else if constexpr (std::is_same_v<U, qv::TableReader *>)
        return WT::Reader;
    else if constexpr (std::is_same_v<U, QIODevice *>)
        return WT::Stream;
    else if constexpr (isOut<U>)
        return wireType<decltype(std::declval<U>().target)>();
    else
        static_assert(noWireType<U>, "no wire type for this parameter");
}

// Sends the object in its JSON form and releases it: the proxy owns object
// parameters once they are handed over.
void setObject(qv::DBXParameter &p, std::unique_ptr<qv::wire::Record> object)
{
    // object was taken by value, so the record is destroyed when this function returns, right
    // after its JSON has been set on the parameter.
    p.SetJSONValue(qv::wire::marshal(object.get()));
}

// The object result at ordinal, handed to the command so that it lives as
// long as the command's results.
template<class T>
T *objectResult(qv::DBXCommand &cmd, int ordinal)
{
    // Results are read by ordinal after execution; a null parameter gives nullptr without
    // unmarshalling anything.
    const qv::DBXParameter &p = cmd.Parameter(ordinal);
    if (p.IsNull())
        return nullptr;
    // unmarshalAs builds a new T from the JSON. The raw pointer is taken before ownership moves,
    // because object is empty after the move.
    std::unique_ptr<T> object = qv::wire::unmarshalAs<T>(p.GetJSONValue());
    T *raw = object.get();
    // From here on the command owns the object, so callers must not delete the pointer that is
    // returned.
    cmd.ownObject(std::move(object));
    return raw;
}

// Sets one input by its exact type. Anything that is not one of the scalars or a string goes to
// setObject, which takes only what converts to a unique_ptr of a Record, so object inputs have to
// be moved in.
template<class T>
void setInput(qv::DBXParameter &p, T &&value)
{
    using U = std::remove_cvref_t<T>;
    // The branches match the exact types that wireType maps, so the setter used agrees with the
    // wire type the command was built with.
    if constexpr (std::is_same_v<U, std::int32_t>)
        p.SetInt32(value);
    else if constexpr (std::is_same_v<U, std::int64_t>)
        p.SetInt64(value);
    else if constexpr (std::is_same_v<U, double>)
        p.SetDouble(value);
    else if constexpr (std::is_same_v<U, bool>)
        p.SetBoolean(value);
    else if constexpr (std::is_same_v<U, QString>)
        p.SetWideString(value);
    else
        setObject(p, std::forward<T>(value));
}

// T is the type the caller asks for (R, or the type an Out refers to), not something read from the
// wire, so it has to match the wireType derived for the same position.
template<class T>
T getValue(qv::DBXCommand &cmd, int ordinal)
{
    qv::DBXParameter &p = cmd.Parameter(ordinal);
    if constexpr (std::is_same_v<T, std::int32_t>)
        return p.GetInt32();
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return p.GetInt64();
    else if constexpr (std::is_same_v<T, double>)
        return p.GetDouble();
    else if constexpr (std::is_same_v<T, bool>)
        return p.GetBoolean();
    else if constexpr (std::is_same_v<T, QString>)
        return p.GetWideString();
    else if constexpr (std::is_same_v<T, std::shared_ptr<qv::TableData>>)
        return p.GetDataPacket();
    else if constexpr (std::is_same_v<T, qv::TableReader *>)
        return p.GetDBXReader();
    else if constexpr (std::is_same_v<T, QIODevice *>)
        return p.GetStream();
    else
        return objectResult<std::remove_pointer_t<T>>(cmd, ordinal);
}

// Outs come after the inputs on the wire, so they come last in the argument
// list too.
template<class... Args>
constexpr bool outsLast()
{
    // The leading false keeps the array from being empty when Args is empty, and it shifts the
    // arguments so the first one is out[1].
    constexpr bool out[] = {false, isOut<std::remove_cvref_t<Args>>...};
    // Fails as soon as an out is followed by an input. For (int32, Out<int64>) the array is
    // {false, false, true} and passes; for (Out<int64>, int32) it is {false, true, false} and
    // fails at i = 1.
    for (std::size_t i = 1; i + 1 < std::size(out); ++i) {
        if (out[i] && !out[i + 1])
            return false;
    }
    return true;
}

} // namespace

// Each method is its parameter list: the wire types follow from the C++
// types, inputs are set in order, then outs and the result are read back.
template<class R, class... Args>
R TServerMethods1Client::call(std::unique_ptr<qv::DBXCommand> &slot,
                              const char *method,
                              Args &&...args)
{
    // Checked at compile time so the ordinals below line up: inputs take 0 to n-1, outs follow
    // them, and the result comes last.
    static_assert(outsLast<Args...>(), "out parameters follow the inputs");
    // The comma fold visits the arguments left to right, so each vector keeps the argument order,
    // and that is the wire order command is given.
    std::vector<WT> inputs;
    std::vector<WT> outs;
    ((isOut<std::remove_cvref_t<Args>> ? outs : inputs).push_back(wireType<Args>()), ...);
    // Every parameter set and read below belongs to this command. The result wire type comes from
    // R, and it is None for void.
    auto &cmd = command(slot, method, inputs, outs, wireType<R>());

    // One counter runs through the inputs, then the outs, then the result, so the result ordinal
    // equals the number of arguments. SAnalPosPdfVer sets sirano at 0, reads boy at 1 and reads
    // the stream at 2.
    int ordinal = 0;
    // Marked maybe_unused because a method without arguments, such as TeslimVer, expands the fold
    // to nothing and never calls the lambda. Out arguments are skipped here and do not advance
    // ordinal.
    [[maybe_unused]] auto set = [&](auto &&arg) {
        if constexpr (!isOut<std::remove_cvref_t<decltype(arg)>>)
            setInput(cmd.Parameter(ordinal++), std::forward<decltype(arg)>(arg));
    };
    (set(std::forward<Args>(args)), ...);
    // Execution has to sit between setting the inputs and reading the outs; the reads below see
    // only what this run returned.
    cmd.ExecuteUpdate();
    // Reads args again after they were forwarded above. Only Out arguments are touched here, and
    // set never consumed them, so the references they hold still point at the caller's variables.
    [[maybe_unused]] auto get = [&](auto &arg) {
        if constexpr (isOut<std::remove_cvref_t<decltype(arg)>>)
            arg.target = getValue<std::remove_cvref_t<decltype(arg.target)>>(cmd, ordinal++);
    };
    (get(args), ...);
    // For a void R nothing is read and the function ends. Otherwise ordinal now points one past
    // the last out, which is where the result sits.
    if constexpr (!std::is_void_v<R>)
        return getValue<R>(cmd, ordinal);
}

// The connection goes to the base class; every command slot starts empty.
TServerMethods1Client::TServerMethods1Client(qv::DBXConnection *ADBXConnection)
    : qv::DSAdminClient(ADBXConnection)
{}

// Defined out of line. Destroying the proxy destroys every command slot and whatever those
// commands own, including object results returned earlier.
TServerMethods1Client::~TServerMethods1Client() = default;

// idsi is the only input, at ordinal 0. The object result at ordinal 1 goes through objectResult,
// so the returned pointer is owned by the command in FBuyukGetirCommand.
TSonucBilgisi *TServerMethods1Client::BuyukGetir(const QString &idsi)
{
    return call<TSonucBilgisi *>(FBuyukGetirCommand, "BuyukGetir", idsi);
}

std::shared_ptr<qv::TableData> TServerMethods1Client::StokAraGetir(
    const QString &kod, std::unique_ptr<TSonucBilgisi> bilgi)
{
    // kod is sent first and bilgi second; bilgi is marshalled and then destroyed inside setObject.
    // The result is a shared data packet, so holding it keeps the table alive apart from the
    // command.
    return call<std::shared_ptr<qv::TableData>>(
        FStokAraGetirCommand, "StokAraGetir", kod, std::move(bilgi));
}

std::shared_ptr<qv::TableData> TServerMethods1Client::YenilerVer2(std::int32_t carino)
{
    return call<std::shared_ptr<qv::TableData>>(FYenilerVer2Command, "YenilerVer2", carino);
}

std::shared_ptr<qv::TableData> TServerMethods1Client::KampanyaliVer2(std::int32_t cario,
                                                                     std::int32_t satici)
{
    // cario and satici go out as two Integer inputs in that order, and the table is read from
    // ordinal 2.
    return call<std::shared_ptr<qv::TableData>>(
        FKampanyaliVer2Command, "KampanyaliVer2", cario, satici);
}

std::shared_ptr<qv::TableData> TServerMethods1Client::StokHareketVer(std::int32_t carino,
                                                                     std::int32_t stokno)
{
    return call<std::shared_ptr<qv::TableData>>(
        FStokHareketVerCommand, "StokHareketVer", carino, stokno);
}

std::int32_t TServerMethods1Client::SepetEkle2(std::unique_ptr<TSonucBilgisi> bilgim,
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
                                               double ind4)
{
    // Fourteen inputs in exactly this order, the object first. Because ordinals follow argument
    // order, reordering these arguments reorders them on the wire. The Integer result is read from
    // ordinal 14.
    return call<std::int32_t>(FSepetEkle2Command,
                              "SepetEkle2",
                              std::move(bilgim),
                              carino,
                              stokno,
                              barkod,
                              stokadi,
                              miktar,
                              kdv,
                              fiyat,
                              ind1,
                              verenid,
                              k,
                              ind2,
                              ind3,
                              ind4);
}

std::shared_ptr<qv::TableData> TServerMethods1Client::SepetVer2(std::int32_t carino)
{
    return call<std::shared_ptr<qv::TableData>>(FSepetVer2Command, "SepetVer2", carino);
}

std::int32_t TServerMethods1Client::SepetGuncelle2(std::unique_ptr<TSonucBilgisi> bilgim,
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
                                                   double ind4)
{
    // Same wire shape as SepetEkle2, except that the eleventh input is _sepetsirano where
    // SepetEkle2 sends k.
    return call<std::int32_t>(FSepetGuncelle2Command,
                              "SepetGuncelle2",
                              std::move(bilgim),
                              carino,
                              stokno,
                              barkod,
                              stokadi,
                              miktar,
                              kdv,
                              fiyat,
                              ind1,
                              verenid,
                              _sepetsirano,
                              ind2,
                              ind3,
                              ind4);
}

std::int32_t TServerMethods1Client::SepetSatirSil(std::unique_ptr<TSonucBilgisi> bilgi,
                                                  std::int32_t satirno,
                                                  const QString &aciklamam)
{
    // The object, then satirno, then aciklamam; the Integer result is read from ordinal 3.
    return call<std::int32_t>(
        FSepetSatirSilCommand, "SepetSatirSil", std::move(bilgi), satirno, aciklamam);
}

std::int32_t TServerMethods1Client::SepetHepsiniSil(std::unique_ptr<TSonucBilgisi> bilgi)
{
    return call<std::int32_t>(FSepetHepsiniSilCommand, "SepetHepsiniSil", std::move(bilgi));
}

void TServerMethods1Client::SepetSecimGuncelle(std::int32_t sirano, std::int32_t secim)
{
    // void result: the wire result type is None and nothing is read after execution.
    call<void>(FSepetSecimGuncelleCommand, "SepetSecimGuncelle", sirano, secim);
}

QString TServerMethods1Client::CariVadeGunGecmismiBul(std::int32_t carino)
{
    return call<QString>(FCariVadeGunGecmismiBulCommand, "CariVadeGunGecmismiBul", carino);
}

qv::TableReader *TServerMethods1Client::TeslimVer()
{
    // No arguments, so there are no inputs or outs and the reader is read from ordinal 0. It
    // belongs to the command in this method's slot.
    return call<qv::TableReader *>(FTeslimVerCommand, "TeslimVer");
}

qv::TableReader *TServerMethods1Client::KargoVer()
{
    return call<qv::TableReader *>(FKargoVerCommand, "KargoVer");
}

qv::TableReader *TServerMethods1Client::KargolarVer(std::int32_t gn)
{
    return call<qv::TableReader *>(FKargolarVerCommand, "KargolarVer", gn);
}

bool TServerMethods1Client::SiparisKaydet(std::unique_ptr<TSonucBilgisi> BB,
                                          std::int32_t _carino,
                                          std::int32_t _teslim,
                                          std::int32_t _kargo,
                                          const QString &_aciklama,
                                          std::int32_t _verenid,
                                          std::int32_t _kargoyeni)
{
    // The only method with a bool result. It is read with GetBoolean from ordinal 7, after BB and
    // the six other inputs.
    return call<bool>(FSiparisKaydetCommand,
                      "SiparisKaydet",
                      std::move(BB),
                      _carino,
                      _teslim,
                      _kargo,
                      _aciklama,
                      _verenid,
                      _kargoyeni);
}

qv::TableReader *TServerMethods1Client::OncekiSiparisler(std::int32_t carino)
{
    return call<qv::TableReader *>(FOncekiSiparislerCommand, "OncekiSiparisler", carino);
}

qv::TableReader *TServerMethods1Client::SiparisAyrintisi2(std::int32_t carino, std::int32_t idnosu)
{
    return call<qv::TableReader *>(FSiparisAyrintisi2Command, "SiparisAyrintisi2", carino, idnosu);
}

TSiparisDipAyrinti *TServerMethods1Client::SiparisAytintisiDip(std::int32_t carino,
                                                               std::int32_t siranosu)
{
    // The object result is unmarshalled into a TSiparisDipAyrinti, or comes back as nullptr when
    // the server's result parameter is null.
    return call<TSiparisDipAyrinti *>(
        FSiparisAytintisiDipCommand, "SiparisAytintisiDip", carino, siranosu);
}

qv::TableReader *TServerMethods1Client::BakiyelerVer2(std::int32_t carino)
{
    return call<qv::TableReader *>(FBakiyelerVer2Command, "BakiyelerVer2", carino);
}

std::int32_t TServerMethods1Client::BakiyeDuzenle(std::unique_ptr<TSonucBilgisi> k,
                                                  std::int32_t stokno,
                                                  std::int32_t sepetsirano,
                                                  std::int32_t siparissirano,
                                                  double Adet,
                                                  double Bakiye,
                                                  const QString &barkod)
{
    return call<std::int32_t>(FBakiyeDuzenleCommand,
                              "BakiyeDuzenle",
                              std::move(k),
                              stokno,
                              sepetsirano,
                              siparissirano,
                              Adet,
                              Bakiye,
                              barkod);
}

std::int32_t TServerMethods1Client::BakiyeDegistir(std::unique_ptr<TSonucBilgisi> k,
                                                   std::int32_t stokno,
                                                   std::int32_t sepetsirano,
                                                   std::int32_t siparissirano,
                                                   double Adet,
                                                   double Bakiye,
                                                   const QString &barkod)
{
    // Same inputs in the same order as BakiyeDuzenle; only the server method and the slot differ.
    return call<std::int32_t>(FBakiyeDegistirCommand,
                              "BakiyeDegistir",
                              std::move(k),
                              stokno,
                              sepetsirano,
                              siparissirano,
                              Adet,
                              Bakiye,
                              barkod);
}

std::int32_t TServerMethods1Client::BakiyeFiyatDegistir(std::unique_ptr<TSonucBilgisi> k,
                                                        std::int32_t stokno,
                                                        std::int32_t sepetsirano,
                                                        std::int32_t siparissirano,
                                                        double Adet,
                                                        double Bakiye,
                                                        const QString &barkod,
                                                        double fiyat,
                                                        double ind)
{
    // The seven BakiyeDegistir inputs followed by fiyat and ind, nine in all, with the result at
    // ordinal 9.
    return call<std::int32_t>(FBakiyeFiyatDegistirCommand,
                              "BakiyeFiyatDegistir",
                              std::move(k),
                              stokno,
                              sepetsirano,
                              siparissirano,
                              Adet,
                              Bakiye,
                              barkod,
                              fiyat,
                              ind);
}

qv::TableReader *TServerMethods1Client::TumSiparislerVer(std::int32_t carino, std::int32_t stokno)
{
    return call<qv::TableReader *>(FTumSiparislerVerCommand, "TumSiparislerVer", carino, stokno);
}

qv::TableReader *TServerMethods1Client::CariEkstreVer(std::int32_t carino)
{
    return call<qv::TableReader *>(FCariEkstreVerCommand, "CariEkstreVer", carino);
}

qv::TableReader *TServerMethods1Client::FaturaGetir(std::int32_t carino, std::int32_t idnosu)
{
    return call<qv::TableReader *>(FFaturaGetirCommand, "FaturaGetir", carino, idnosu);
}

qv::TableReader *TServerMethods1Client::FaturaAltGetir(std::int32_t idnosu)
{
    return call<qv::TableReader *>(FFaturaAltGetirCommand, "FaturaAltGetir", idnosu);
}

qv::TableReader *TServerMethods1Client::Tahsilat(std::int32_t idnosu)
{
    return call<qv::TableReader *>(FTahsilatCommand, "Tahsilat", idnosu);
}

std::int32_t TServerMethods1Client::SanalposSiranoVer(std::int32_t idnosu)
{
    return call<std::int32_t>(FSanalposSiranoVerCommand, "SanalposSiranoVer", idnosu);
}

QIODevice *TServerMethods1Client::SAnalPosPdfVer(std::int32_t sirano, std::int64_t &boy)
{
    // boy is wrapped with out, so it is written after ExecuteUpdate and before the stream result
    // is read.
    return call<QIODevice *>(FSAnalPosPdfVerCommand, "SAnalPosPdfVer", sirano, out(boy));
}

QString TServerMethods1Client::CariDurumVer(std::int32_t carino)
{
    return call<QString>(FCariDurumVerCommand, "CariDurumVer", carino);
}

qv::TableReader *TServerMethods1Client::CariAra(std::unique_ptr<TSonucBilgisi> bil,
                                                const QString &aranan)
{
    return call<qv::TableReader *>(FCariAraCommand, "CariAra", std::move(bil), aranan);
}

qv::TableReader *TServerMethods1Client::CariSepetVer(std::unique_ptr<TSonucBilgisi> bil,
                                                     std::int32_t n)
{
    return call<qv::TableReader *>(FCariSepetVerCommand, "CariSepetVer", std::move(bil), n);
}

std::int32_t TServerMethods1Client::SepetSayisi(std::unique_ptr<TSonucBilgisi> bil)
{
    return call<std::int32_t>(FSepetSayisiCommand, "SepetSayisi", std::move(bil));
}

TTusSonuclari *TServerMethods1Client::TusSonuclariVer(std::unique_ptr<TSonucBilgisi> bil)
{
    // bil is released once it is sent; the TTusSonuclari returned is owned by this method's
    // command.
    return call<TTusSonuclari *>(FTusSonuclariVerCommand, "TusSonuclariVer", std::move(bil));
}

QIODevice *TServerMethods1Client::RaporGetir(std::int32_t raporno,
                                             std::int32_t bolum,
                                             std::int32_t idno,
                                             std::int32_t carino,
                                             const QString &saticiadi,
                                             double tarih1,
                                             double tarih2,
                                             std::int64_t &size)
{
    // Seven inputs at ordinals 0 to 6, the size out at 7 and the stream at 8. out(size) has to
    // stay last, or outsLast rejects the call at compile time.
    return call<QIODevice *>(FRaporGetirCommand,
                             "RaporGetir",
                             raporno,
                             bolum,
                             idno,
                             carino,
                             saticiadi,
                             tarih1,
                             tarih2,
                             out(size));
}

qv::TableReader *TServerMethods1Client::RaporAlinanSiparisler(std::unique_ptr<TSonucBilgisi> bilgi,
                                                              double tarih1,
                                                              double tarih2)
{
    return call<qv::TableReader *>(
        FRaporAlinanSiparislerCommand, "RaporAlinanSiparisler", std::move(bilgi), tarih1, tarih2);
}

qv::TableReader *TServerMethods1Client::RaporEnCokSatilanStoklar(
    std::unique_ptr<TSonucBilgisi> bilgi, double tarih1, double tarih2)
{
    return call<qv::TableReader *>(FRaporEnCokSatilanStoklarCommand,
                                   "RaporEnCokSatilanStoklar",
                                   std::move(bilgi),
                                   tarih1,
                                   tarih2);
}

QString TServerMethods1Client::KayanYaziGetir()
{
    return call<QString>(FKayanYaziGetirCommand, "KayanYaziGetir");
}

QIODevice *TServerMethods1Client::BannerResimVer(std::int64_t &size)
{
    // No inputs, so size is read from ordinal 0 and the stream from ordinal 1. BannerResimVer2 and
    // BannerResimVer3 below have the same shape on their own slots.
    return call<QIODevice *>(FBannerResimVerCommand, "BannerResimVer", out(size));
}

QIODevice *TServerMethods1Client::BannerResimVer2(std::int64_t &size)
{
    return call<QIODevice *>(FBannerResimVer2Command, "BannerResimVer2", out(size));
}

QIODevice *TServerMethods1Client::BannerResimVer3(std::int64_t &size)
{
    return call<QIODevice *>(FBannerResimVer3Command, "BannerResimVer3", out(size));
}

std::int32_t TServerMethods1Client::AcilisReklamAdet()
{
    return call<std::int32_t>(FAcilisReklamAdetCommand, "AcilisReklamAdet");
}

TAcilisEkran *TServerMethods1Client::AcilisREklamVer(std::int32_t sira)
{
    // sira is the only input, and the TAcilisEkran result is unmarshalled from ordinal 1.
    return call<TAcilisEkran *>(FAcilisREklamVerCommand, "AcilisREklamVer", sira);
}

TAcilisEkranlariki *TServerMethods1Client::AcilisEkranlarVer2()
{
    // No arguments, so the object result is read from ordinal 0.
    return call<TAcilisEkranlariki *>(FAcilisEkranlarVer2Command, "AcilisEkranlarVer2");
}

qv::TableReader *TServerMethods1Client::BalonGetir(std::unique_ptr<TSonucBilgisi> bil)
{
    return call<qv::TableReader *>(FBalonGetirCommand, "BalonGetir", std::move(bil));
}

std::int32_t TServerMethods1Client::MailGonserCari(const QString &idsi,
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
                                                   const QString &kargoambar)
{
    // Sixteen String inputs that the server receives in this order; the Integer result is at
    // ordinal 16.
    return call<std::int32_t>(FMailGonserCariCommand,
                              "MailGonserCari",
                              idsi,
                              baslik,
                              firmaadi,
                              adres1,
                              adres2,
                              ilce,
                              sehir,
                              telefon,
                              fax,
                              vd,
                              vn,
                              yetkili,
                              kullaniciadi,
                              sifre,
                              mail,
                              kargoambar);
}

std::int32_t TServerMethods1Client::MailGonserCariNormal(const QString &idsi,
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
                                                         const QString &konu)
{
    // MailGonserCari's sixteen inputs plus konu as the seventeenth, with the result at ordinal 17.
    return call<std::int32_t>(FMailGonserCariNormalCommand,
                              "MailGonserCariNormal",
                              idsi,
                              baslik,
                              firmaadi,
                              adres1,
                              adres2,
                              ilce,
                              sehir,
                              telefon,
                              fax,
                              vd,
                              vn,
                              yetkili,
                              kullaniciadi,
                              sifre,
                              mail,
                              kargoambar,
                              konu);
}

TMobilCariBilgisi *TServerMethods1Client::MobilCariBilgisiGetir(std::int32_t sirano,
                                                                const QString &_idsi)
{
    // sirano, then _idsi; the TMobilCariBilgisi result is nullptr when the server answers null.
    return call<TMobilCariBilgisi *>(
        FMobilCariBilgisiGetirCommand, "MobilCariBilgisiGetir", sirano, _idsi);
}

QIODevice *TServerMethods1Client::ResimVer5(std::int32_t stokno, std::int64_t &boy)
{
    // stokno at 0, the boy out at 1 and the stream result at 2, the same shape as SAnalPosPdfVer.
    return call<QIODevice *>(FResimVer5Command, "ResimVer5", stokno, out(boy));
}
