#include "document/script_block.h"

namespace ksx {
namespace {

// kind, four one-byte string prefixes, spareInt, argCount, spareReal, ignored.
constexpr uint64_t kMinStatementBytes = 4 + 4 + 4 + 4 + 8 + 4;

}  // namespace

bool ReadScriptBlock(ByteReader& in, Script& script) {
  script.statements.clear();
  const uint32_t count = in.u32();
  // The trailing value follows the records, so it counts against the bytes left too.
  if (!in.ok() || in.remaining() < 4 || count > (in.remaining() - 4) / kMinStatementBytes) {
    in.fail();
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    ScriptStatement st;
    st.kind = in.i32();
    st.objectArg = in.string();
    st.text = in.string();
    st.limit = in.string();
    st.spareText = in.string();
    st.spareInt = in.i32();
    st.argCount = in.i32();
    st.spareReal = in.f64();
    st.ignored = in.i32();
    if (!in.ok()) return false;
    script.statements.push_back(std::move(st));
  }
  script.trailer = in.i32();
  return in.ok();
}

void WriteScriptBlock(ByteWriter& out, const Script& script) {
  out.u32(uint32_t(script.statements.size()));
  for (const ScriptStatement& st : script.statements) {
    out.i32(st.kind);
    out.string(st.objectArg);
    out.string(st.text);
    out.string(st.limit);
    out.string(st.spareText);
    out.i32(st.spareInt);
    out.i32(st.argCount);
    out.f64(st.spareReal);
    out.i32(st.ignored);
  }
  out.i32(script.trailer);
}

}  // namespace ksx
