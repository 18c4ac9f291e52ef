// The archive library's decoding alone, built for the build machine's own
// processor: the same core (qvx/sources.cmake) that qvx.lib is made of, on an
// archive held in memory, every entry decoded and checked against its CRC,
// no file written. bench/media_extract_bench.sh sets it beside `7zz t` on
// the same archive, which does the same work: where the engine's own
// figures run under an emulator, this tells whether the decoders keep pace.
//
//   native_decode_bench <archive> <password> <runs>
// prints the best time in milliseconds; exits 1 when the archive does not
// decode.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qvx/archive_reader.h"
#include "qvx/qvx_archive.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: native_decode_bench <archive> <password> <runs>\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  qvx::ReadOptions options;
  for (const char* c = argv[2]; *c != '\0'; ++c) options.password.push_back(static_cast<char16_t>(*c));
  options.decode_limit = ~std::uint64_t{0};
  const int runs = std::max(1, std::stoi(argv[3]));
  double best = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    qvx::ReadResult result;
    const int code = qvx::read_archive(bytes, options, &result);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (code != QVX_OK || !result.decoded_all) {
      std::fprintf(stderr, "native_decode_bench: the archive did not decode (code %d)\n", code);
      return 1;
    }
    if (run == 0 || ms < best) best = ms;
  }
  std::printf("%.0f\n", best);
  return 0;
}
