// Records in their object form: any text through unmarshal, and what it
// accepts must marshal to a text that unmarshals to the same record.

#include "fuzzcommon.h"

#include "baglantiu.h"
#include "errors.h"
#include "marshal.h"
#include "mobilstokunit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TSonucBilgisi::staticClass();
    TMobilCariBilgisi::staticClass();
    TAcilisEkranlariki::staticClass();

    std::unique_ptr<qv::wire::Record> record;
    try {
        record = qv::wire::unmarshal(qvfuzz::bytes(data, size));
        if (auto *login = dynamic_cast<TSonucBilgisi *>(record.get())) {
            TSonucBilgisi copy;
            copy.Kopyala(*login);
        }
    } catch (const qv::Error &) {
        return 0;
    }
    std::string text;
    try {
        text = qv::wire::marshal(record.get());
    } catch (const qv::Error &) {
        return 0; // a Double field that is not finite cannot be written
    }
    std::string again;
    try {
        again = qv::wire::marshal(qv::wire::unmarshal(text).get());
    } catch (const qv::Error &e) {
        qvfuzz::fail("a marshalled record does not unmarshal", text + "\n" + e.what());
    }
    if (again != text)
        qvfuzz::fail("a record changes on its way back", text + "\n" + again);
    return 0;
}
