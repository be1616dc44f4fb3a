// The readers of data files below the Tcl binding: binary numbers of every
// type and byte order against bytes written out by hand, .npy headers, and
// text tables (header, comments, quotes, CRLF, missing values, errors with
// their line and column).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/npy.h"
#include "data/numtypes.h"
#include "data/texttable.h"

namespace {

// ---- Binary numbers ----

// The bytes of an integer value of size bytes, little- or big-endian, as
// two's complement: written out digit by digit, not through the host.
std::vector<unsigned char> int_bytes(long long v, int size, bool big) {
  std::vector<unsigned char> out(static_cast<size_t>(size));
  // Conversion to unsigned wraps modulo 2^64, which gives a negative value its two's complement
  // bits: -2 becomes 0xFF...FE, and its lowest size bytes are the narrower encoding, FE FF for two
  // bytes little-endian.
  unsigned long long u = static_cast<unsigned long long>(v);
  // Byte k has weight 256^k and goes to index k, or to size - 1 - k for big-endian. With 258
  // (0x0102) in two bytes, k = 0 yields 02 and k = 1 yields 01, so the result is 02 01
  // little-endian and 01 02 big-endian.
  for (int k = 0; k < size; k++) out[big ? size - 1 - k : k] = static_cast<unsigned char>(u >> (8 * k));
  return out;
}

TEST(NumTypes, NamesAndKindsFindTheirTypes) {
  // Walks the whole type table and looks each entry up again by both of its keys. Two types
  // sharing a name, or a kind and size, would fail here, since a lookup can return just one of
  // them.
  for (int k = 0; k < VX_NUM_TYPE_COUNT; k++) {
    const VxNumTypeInfo& info = vx_num_types[k];
    VxNumType t;
    ASSERT_TRUE(vxP_num_type_by_name(info.name, &t)) << info.name;
    EXPECT_EQ(t, info.type);
    ASSERT_TRUE(vxP_num_type_by_kind(info.kind, info.size, &t));
    EXPECT_EQ(t, info.type);
  }
  VxNumType t;
  // Names match as a whole and with their case, so a name without its width and a capitalised one
  // both find nothing. A known kind with a size the table lacks is refused too.
  EXPECT_FALSE(vxP_num_type_by_name("float", &t));
  EXPECT_FALSE(vxP_num_type_by_name("Float32", &t));
  EXPECT_FALSE(vxP_num_type_by_kind('f', 2, &t));
}

// Each integer type, both byte orders: the edge values of the type decode
// into the matrix type that holds them, and encode back to the same bytes.
TEST(NumTypes, IntegersOfEveryTypeAndOrderRoundTrip) {
  struct Case {
    VxNumType type;
    // The 64-bit limits are 2^53 either way and not the ends of the type, because the values are
    // compared as doubles below, and past 2^53 a double no longer holds each integer exactly.
    long long lo, hi;
  } cases[] = {
      {VxNumType::kInt8, -128, 127},
      {VxNumType::kUInt8, 0, 255},
      {VxNumType::kInt16, -32768, 32767},
      {VxNumType::kUInt16, 0, 65535},
      {VxNumType::kInt32, INT32_MIN, INT32_MAX},
      {VxNumType::kUInt32, 0, 4294967295LL},
      {VxNumType::kInt64, -(1LL << 53), 1LL << 53},
  };
  for (const Case& c : cases) {
    for (bool big : {false, true}) {
      int size = vxP_num_size(c.type);
      // The third entry is -1 for signed types and 0 for unsigned ones, whose lo of 0 is above -1.
      // For kUInt8 the list is 0, 1, 0, 0, 1, 254, 255; the repeats do no harm.
      std::vector<long long> values = {c.lo, c.lo + 1, -1 < c.lo ? 0 : -1, 0, 1, c.hi - 1, c.hi};
      std::vector<unsigned char> bytes;
      for (long long v : values) {
        std::vector<unsigned char> b = int_bytes(v, size, big);
        bytes.insert(bytes.end(), b.begin(), b.end());
      }
      VxNumType to = vxP_num_matrix_type(c.type);
      std::vector<double> wide(values.size());
      std::vector<int32_t> narrow(values.size());
      // The destination must have the element size of the matrix type: 4-byte integers for kInt32,
      // otherwise the 8-byte buffer. From here on dst is read through to, so the two have to stay
      // in step.
      void* dst = to == VxNumType::kInt32 ? static_cast<void*>(narrow.data()) : wide.data();
      VxNumFault fault;
      // The stride equals the element size, so the values lie back to back. The return value is
      // the number of elements converted; anything short of the full count means a fault stopped
      // it.
      ASSERT_EQ(vxP_num_decode(bytes.data(), static_cast<size_t>(size), values.size(), c.type,
                               big, dst, to, &fault),
                values.size())
          << vxP_num_info(c.type).name << " big " << big;
      for (size_t k = 0; k < values.size(); k++)
        EXPECT_EQ(vxP_num_value(dst, to, k), static_cast<double>(values[k]))
            << vxP_num_info(c.type).name << " big " << big << " value " << values[k];
      std::vector<unsigned char> back(bytes.size());
      ASSERT_EQ(vxP_num_encode(dst, to, values.size(), c.type, big, back.data(),
                               static_cast<size_t>(size), &fault),
                values.size());
      // Comparing with the handwritten bytes, and not just decoding again, catches an encoder and
      // a decoder that are wrong in the same way.
      EXPECT_EQ(back, bytes) << vxP_num_info(c.type).name << " big " << big;
    }
  }
}

TEST(NumTypes, FloatsOfBothOrdersRoundTripBitForBit) {
  // The fixed seed gives the same generator sequence on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Each of these tests an edge: the sign of zero, a subnormal (1e-310, which as a float becomes
  // 0), a value with more digits than a float keeps (1.7e9 + 0.25 becomes 1.7e9), an infinity and
  // a NaN.
  std::vector<double> values = {0.0, -0.0, 1.0, -2.5, 1e-310, 1.7e9 + 0.25,
                                std::numeric_limits<double>::infinity(), NAN};
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  for (int k = 0; k < 50; k++) values.push_back(any(rng));
  for (bool big : {false, true}) {
    // float64 -> float64 keeps every bit; the bytes are those of the value
    // in that order.
    std::vector<unsigned char> bytes(values.size() * 8);
    VxNumFault fault;
    ASSERT_EQ(vxP_num_encode(values.data(), VxNumType::kFloat64, values.size(),
                             VxNumType::kFloat64, big, bytes.data(), 8, &fault),
              values.size());
    uint64_t bits;
    // values[3] is -2.5, whose bits are 0xC004000000000000. Its top byte, 0xC0, must be at offset
    // 24 in big-endian output and at offset 31 in little-endian output. This pins the order
    // itself; the round trip alone would also pass if both directions ignored the flag.
    memcpy(&bits, &values[3], 8);
    EXPECT_EQ(bytes[3 * 8 + (big ? 0 : 7)], static_cast<unsigned char>(bits >> 56));
    std::vector<double> back(values.size());
    ASSERT_EQ(vxP_num_decode(bytes.data(), 8, values.size(), VxNumType::kFloat64, big,
                             back.data(), VxNumType::kFloat64, &fault),
              values.size());
    // Compares memory and not values, because a NaN is unequal to itself and -0.0 equals 0.0, so
    // == would fail on the one and miss a lost sign on the other.
    EXPECT_EQ(memcmp(back.data(), values.data(), values.size() * 8), 0);
    // float32 through a float matrix: each value as the nearest float.
    std::vector<unsigned char> b32(values.size() * 4);
    ASSERT_EQ(vxP_num_encode(values.data(), VxNumType::kFloat64, values.size(),
                             VxNumType::kFloat32, big, b32.data(), 4, &fault),
              values.size());
    std::vector<float> f(values.size());
    ASSERT_EQ(vxP_num_decode(b32.data(), 4, values.size(), VxNumType::kFloat32, big, f.data(),
                             VxNumType::kFloat32, &fault),
              values.size());
    for (size_t k = 0; k < values.size(); k++) {
      // A NaN can't be tested with EXPECT_EQ, since it compares unequal even to itself.
      if (std::isnan(values[k]))
        EXPECT_TRUE(std::isnan(f[k]));
      else
        EXPECT_EQ(f[k], static_cast<float>(values[k])) << k;
    }
  }
}

TEST(NumTypes, StrideReadsOneColumnOfInterleavedRecords) {
  // Records of (int16 x, float32 y, pad byte), little-endian.
  std::vector<unsigned char> bytes;
  for (int r = 0; r < 5; r++) {
    // The x values run from -200 to 200 in steps of 100, so negative numbers go through the
    // widening from 16 to 32 bits as well.
    std::vector<unsigned char> x = int_bytes(r * 100 - 200, 2, false);
    float y = static_cast<float>(r) / 4;
    unsigned char yb[4];
    memcpy(yb, &y, 4);
    bytes.insert(bytes.end(), x.begin(), x.end());
    bytes.insert(bytes.end(), yb, yb + 4);
    // The pad byte is not zero, so a wrong stride or offset that took it in would change the
    // values read.
    bytes.push_back(0xEE);
  }
  std::vector<int32_t> x(5);
  std::vector<double> y(5);
  VxNumFault fault;
  // The stride is the record size, 2 + 4 + 1 = 7 bytes, while the element size comes from the
  // type.
  ASSERT_EQ(vxP_num_decode(bytes.data(), 7, 5, VxNumType::kInt16, false, x.data(),
                           VxNumType::kInt32, &fault),
            5u);
  // Starting two bytes in skips x of the first record, and the same stride then lands on each y.
  // With an odd stride the floats can't all be aligned, so the decoder has to cope with unaligned
  // input.
  ASSERT_EQ(vxP_num_decode(bytes.data() + 2, 7, 5, VxNumType::kFloat32, false, y.data(),
                           VxNumType::kFloat64, &fault),
            5u);
  EXPECT_EQ(x, (std::vector<int32_t>{-200, -100, 0, 100, 200}));
  // Quarters are exact in a float32, so widening them to double allows an exact comparison.
  EXPECT_EQ(y, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
}

// Values the target can't hold stop the conversion at their index.
TEST(NumTypes, ValuesBeyondTheTargetAreFaultsAtTheirIndex) {
  struct Case {
    double value;
    VxNumType to;
    // Infinities and NaN give kNotInteger, while finite values outside the type give kRange:
    // 9.3e18 is above 2^63 (about 9.22e18) and 1.99e19 above 2^64 (about 1.84e19).
    VxNumFault fault;
  } encode_cases[] = {
      {128, VxNumType::kInt8, VxNumFault::kRange},
      {-129, VxNumType::kInt8, VxNumFault::kRange},
      {-1, VxNumType::kUInt8, VxNumFault::kRange},
      {65536, VxNumType::kUInt16, VxNumFault::kRange},
      {NAN, VxNumType::kInt32, VxNumFault::kNotInteger},
      {INFINITY, VxNumType::kInt64, VxNumFault::kNotInteger},
      {9.3e18, VxNumType::kInt64, VxNumFault::kRange},
      {-0.5, VxNumType::kUInt64, VxNumFault::kNone},  // truncates to 0
      {1.99e19, VxNumType::kUInt64, VxNumFault::kRange},
  };
  for (const Case& c : encode_cases) {
    // The tested value sits between two that always fit, so a fault must report one element done,
    // which is also the index of the bad value, and no fault must report three.
    double src[3] = {1, c.value, 2};
    // Room for three elements of the widest target, 3 x 8 bytes.
    unsigned char out[24] = {};
    VxNumFault fault;
    size_t done = vxP_num_encode(src, VxNumType::kFloat64, 3, c.to, false, out,
                                 static_cast<size_t>(vxP_num_size(c.to)), &fault);
    EXPECT_EQ(done, c.fault == VxNumFault::kNone ? 3u : 1u) << c.value;
    EXPECT_EQ(fault, c.fault) << c.value;
  }
  // Into an int matrix: 64-bit and unsigned 32-bit values beyond an int32,
  // and non-finite floats.
  std::vector<unsigned char> b = int_bytes(1LL << 31, 8, false);
  int32_t i;
  VxNumFault fault;
  EXPECT_EQ(vxP_num_decode(b.data(), 8, 1, VxNumType::kInt64, false, &i, VxNumType::kInt32,
                           &fault),
            0u);
  EXPECT_EQ(fault, VxNumFault::kRange);
  b = int_bytes(-2147483648LL, 8, false);
  EXPECT_EQ(vxP_num_decode(b.data(), 8, 1, VxNumType::kInt64, false, &i, VxNumType::kInt32,
                           &fault),
            1u);
  EXPECT_EQ(i, INT32_MIN);
  // These floats are in the host's own byte order, so the big-endian flag passed below is the
  // negation of vxP_host_is_little(). 2.9 is cut toward zero to 2, then the NaN at index 1 stops
  // the conversion with a count of 1.
  float f2[2] = {2.9f, NAN};
  int32_t i2[2] = {0, 0};
  EXPECT_EQ(vxP_num_decode(reinterpret_cast<unsigned char*>(f2), 4, 2, VxNumType::kFloat32,
                           !vxP_host_is_little(), i2, VxNumType::kInt32, &fault),
            1u);
  EXPECT_EQ(i2[0], 2);
  EXPECT_EQ(fault, VxNumFault::kNotInteger);
  // A float32 takes a double beyond its range as an infinity.
  float big;
  ASSERT_EQ(vxP_num_store(&big, VxNumType::kFloat32, 0, -1e300), VxNumFault::kNone);
  EXPECT_EQ(big, -INFINITY);
}

// ---- .npy headers ----

std::vector<unsigned char> npy_file(const std::string& header, size_t data_bytes) {
  std::vector<unsigned char> out(header.begin(), header.end());
  // The data is all zeros because these tests check the header and the amount of data behind it,
  // not the element values.
  out.resize(out.size() + data_bytes, 0);
  return out;
}

TEST(Npy, MadeHeadersReadBack) {
  struct Case {
    VxNumType type;
    bool big;
    std::vector<size_t> shape;
    // The exact text expected for the dictionary. A shape of one dimension keeps its comma, as in
    // (3,), and the one-byte type has '|' in place of a byte order.
    const char* dict;
  } cases[] = {
      {VxNumType::kFloat32, false, {3}, "{'descr': '<f4', 'fortran_order': False, 'shape': (3,), }"},
      {VxNumType::kFloat64, true, {2, 5}, "{'descr': '>f8', 'fortran_order': False, 'shape': (2, 5), }"},
      {VxNumType::kUInt8, false, {4, 1, 2}, "{'descr': '|u1', 'fortran_order': False, 'shape': (4, 1, 2), }"},
  };
  for (const Case& c : cases) {
    std::string h = vxP_npy_make_header(c.type, c.big, c.shape);
    // The header, padding included, fills whole blocks of 64 bytes, so the data after it starts at
    // a multiple of 64.
    EXPECT_EQ(h.size() % 64, 0u);
    EXPECT_EQ(h.back(), '\n');
    // The length 8 is given because the last byte is zero; without it the string would end after
    // seven bytes and the version would not be compared in full.
    EXPECT_EQ(h.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
    // The dictionary begins at offset 10, after 6 magic bytes, 2 version bytes and a 2-byte
    // length. The comparison covers just the length of the expected text, as padding may follow
    // it.
    EXPECT_EQ(h.compare(10, strlen(c.dict), c.dict), 0) << h;
    // The element count is the product of the dimensions, 4 x 1 x 2 = 8 for the last case, and the
    // file gets that many elements so that the reader doesn't find it truncated.
    size_t count = 1;
    for (size_t d : c.shape) count *= d;
    std::vector<unsigned char> file = npy_file(h, count * static_cast<size_t>(vxP_num_size(c.type)));
    VxNpyHeader out;
    ASSERT_EQ(vxP_npy_read_header(file.data(), file.size(), &out), "");
    EXPECT_EQ(out.type, c.type);
    EXPECT_EQ(out.big, c.big);
    EXPECT_FALSE(out.fortran);
    EXPECT_EQ(out.shape, c.shape);
    EXPECT_EQ(out.count, count);
    EXPECT_EQ(out.data_offset, h.size());
  }
}

// A header as another writer might lay it out: version 2 with a 4-byte
// length, double quotes, Fortran order, a scalar shape.
TEST(Npy, VersionTwoAndOtherLayoutsAreRead) {
  std::string dict = "{\"shape\": (), \"fortran_order\": True, \"descr\": \"<i8\"}\n";
  std::string h = std::string("\x93NUMPY\x02\x00", 8);
  uint32_t n = static_cast<uint32_t>(dict.size());
  // Writes the length with its low byte first, whatever the host's order. The wider length field
  // moves the dictionary to offset 12, which the data offset below counts on.
  for (int k = 0; k < 4; k++) h += static_cast<char>((n >> (8 * k)) & 0xff);
  h += dict;
  std::vector<unsigned char> file = npy_file(h, 8);
  VxNpyHeader out;
  ASSERT_EQ(vxP_npy_read_header(file.data(), file.size(), &out), "");
  EXPECT_EQ(out.type, VxNumType::kInt64);
  EXPECT_TRUE(out.fortran);
  EXPECT_TRUE(out.shape.empty());
  // An empty shape is a single element, the empty product, so the 8 bytes of data given to
  // npy_file are exactly one int64.
  EXPECT_EQ(out.count, 1u);
  EXPECT_EQ(out.data_offset, 12 + dict.size());
}

TEST(Npy, DamagedFilesAreRefusedWithTheirFault) {
  // Builds a version 1 file up to the end of its dictionary, with the true length in two bytes,
  // low byte first. The length of good is 58, stored as 3A 00. Cases of truncation are then made
  // by cutting or extending the result.
  auto with_dict = [](const std::string& dict) {
    std::string h = std::string("\x93NUMPY\x01\x00", 8);
    h += static_cast<char>(dict.size() & 0xff);
    h += static_cast<char>(dict.size() >> 8);
    return h + dict;
  };
  std::string good = "{'descr': '<f4', 'fortran_order': False, 'shape': (4,), }\n";
  struct Case {
    // A std::string with a stated length can hold the zero bytes of the version and length fields.
    std::string bytes;
    // The two oversized shapes fail at different points: 99999999999999999999 is itself beyond 64
    // bits and counts as plain damage, while 4294967296 three times has readable dimensions whose
    // product, 2^96, is too large.
    const char* message;
  } cases[] = {
      {"", "not a .npy file"},
      {"\x93NUMPX\x01\x00\x10\x00", "not a .npy file"},
      {std::string("\x93NUMPY\x04\x00\x10\x00", 10), "unsupported .npy version 4.0"},
      {std::string("\x93NUMPY\x01\x00\xff", 9), "truncated header"},
      {with_dict(good).substr(0, 30), "truncated header"},
      {with_dict(good) + std::string(15, '\0'), "truncated: 15 bytes of data, the header needs 4 x 4"},
      {with_dict("{'descr': '<c16', 'fortran_order': False, 'shape': (1,), }"),
       "unsupported element type '<c16'"},
      {with_dict("{'descr': '<f2', 'fortran_order': False, 'shape': (1,), }"),
       "unsupported element type '<f2'"},
      {with_dict("{'descr': [('a', '<f4')], 'fortran_order': False, 'shape': (1,), }"),
       "unsupported element type: a record of fields"},
      {with_dict("{'descr': '<f4', 'shape': (1,), }"), "damaged header"},
      {with_dict("{'descr': '<f4', 'fortran_order': Maybe, 'shape': (1,), }"), "damaged header"},
      {with_dict("{'descr': '<f4', 'fortran_order': False, 'shape': (1,"), "damaged header"},
      {with_dict("{'descr': '<f4', 'fortran_order': False, 'shape': (99999999999999999999,), }"),
       "damaged header"},
      {with_dict("{'descr': '<f8', 'fortran_order': False, 'shape': (4294967296, 4294967296, 4294967296), }"),
       "damaged header: the shape is too large"},
  };
  for (const Case& c : cases) {
    VxNpyHeader out;
    EXPECT_EQ(vxP_npy_read_header(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                  c.bytes.size(), &out),
              c.message)
        << c.bytes;
  }
}

// ---- Text tables ----

struct Parsed {
  std::vector<std::string> names;
  // Indexed by table column and then by row, so the text "1 2", "3 4" gives {1, 3} and {2, 4}.
  std::vector<std::vector<double>> columns;
  // Stays false if start() fails as well as if read() does; error is to be looked at in both
  // cases.
  bool ok = false;
  VxTextError error;
};

// Reads a whole text into double columns in the order the table needs: start() first, then names
// and sizes, then the buffers, then read().
Parsed parse(const std::string& text, VxTextOptions options = VxTextOptions()) {
  Parsed out;
  VxTextTable table(text.data(), text.size(), options);
  if (!table.start(&out.error)) return out;
  out.names = table.names();
  // The number of rows isn't known before reading, so the buffers are made for an upper bound and
  // cut to the true count afterwards.
  size_t bound = table.row_bound();
  out.columns.assign(static_cast<size_t>(table.columns()), std::vector<double>(bound));
  std::vector<VxTextColumn> sinks(out.columns.size());
  // Sets the address alone and leaves the sink's type at its default, which must therefore match
  // the double buffers.
  for (size_t c = 0; c < sinks.size(); c++) sinks[c].data = out.columns[c].data();
  size_t rows = 0;
  out.ok = table.read(sinks.data(), &rows, &out.error);
  for (std::vector<double>& c : out.columns) c.resize(rows);
  return out;
}

VxTextOptions csv() {
  VxTextOptions o;
  o.sep = ',';
  return o;
}

TEST(TextTable, TablesOfEveryCommonShapeReadTheirValues) {
  VxTextOptions nan = csv();
  nan.missing_nan = true;
  VxTextOptions skip = VxTextOptions();
  skip.skip = 2;
  VxTextOptions semi = csv();
  semi.sep = ';';
  VxTextOptions tabs = csv();
  tabs.sep = '\t';
  tabs.missing_nan = true;
  VxTextOptions no_comment = csv();
  // Zero turns comments off. The line "#1,2" is then ordinary text, and as "#1" is no number it
  // becomes the header of a table without rows.
  no_comment.comment = 0;
  struct Case {
    const char* what;
    std::string text;
    VxTextOptions options;
    // Empty where the first line read is already data. A first line with a field that isn't a
    // number is taken as the header, but an empty field doesn't make it one, as the tabs case
    // shows.
    std::vector<std::string> names;
    // {{}, {}} means two columns with no rows, which differs from no columns at all; the size
    // checks below tell them apart.
    std::vector<std::vector<double>> columns;
  } cases[] = {
      {"blank-separated, no header", "1 2\n3   4\n\t5\t6\n", VxTextOptions(), {},
       {{1, 3, 5}, {2, 4, 6}}},
      {"csv with header", "t,x\n0,1.5\n1,-2e3\n", csv(), {"t", "x"}, {{0, 1}, {1.5, -2000}}},
      {"CRLF, no final newline", "t,x\r\n0,1\r\n2,3", csv(), {"t", "x"}, {{0, 2}, {1, 3}}},
      {"byte-order mark", "\xEF\xBB\xBFt,x\n1,2\n", csv(), {"t", "x"}, {{1}, {2}}},
      {"comments and blank lines", "# run 7\n\nt x\n# mid\n1 2 # note\n\n3 4\n", VxTextOptions(),
       {"t", "x"}, {{1, 3}, {2, 4}}},
      {"quoted names and numbers", "\"time, s\",\"T \"\"K\"\"\"\n\"1.5\",2\n", csv(),
       {"time, s", "T \"K\""}, {{1.5}, {2}}},
      {"quoted name with a line end", "\"a\nb\",c\n1,2\n", csv(), {"a\nb", "c"}, {{1}, {2}}},
      {"blank-separated quoted names", "\"T (K)\" p\n300 1\n", VxTextOptions(), {"T (K)", "p"},
       {{300}, {1}}},
      {"spaces around fields", " 1 , 2 \n3,4\n", csv(), {}, {{1, 3}, {2, 4}}},
      {"numbers of every form", "+1,-0.5,.25,1e-3,6.02E23,inf,-Inf,1e400\n", csv(), {},
       {{1}, {-0.5}, {0.25}, {1e-3}, {6.02e23}, {INFINITY}, {-INFINITY}, {INFINITY}}},
      {"missing as NaN", "a,b,c\n1,,3\n4,x\n", nan, {"a", "b", "c"},
       {{1, 4}, {NAN, NAN}, {3, NAN}}},
      {"skipped lines", "junk\n1 2 3\n7 8\n", skip, {}, {{7}, {8}}},
      {"other separators", "1;2\n3;4\n", semi, {}, {{1, 3}, {2, 4}}},
      {"tabs keep empty fields", "1\t\t3\n", tabs, {}, {{1}, {NAN}, {3}}},
      {"no comment character", "#1,2\n", no_comment, {"#1", "2"}, {{}, {}}},
      {"only a header", "a,b\n", csv(), {"a", "b"}, {{}, {}}},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.text, c.options);
    ASSERT_TRUE(p.ok) << c.what << ": line " << p.error.line << " " << p.error.what;
    EXPECT_EQ(p.names, c.names) << c.what;
    ASSERT_EQ(p.columns.size(), c.columns.size()) << c.what;
    for (size_t k = 0; k < c.columns.size(); k++) {
      // The sizes must be asserted, not just expected, because the loop below indexes both columns
      // by the same row.
      ASSERT_EQ(p.columns[k].size(), c.columns[k].size()) << c.what << " column " << k;
      for (size_t r = 0; r < c.columns[k].size(); r++) {
        double want = c.columns[k][r], got = p.columns[k][r];
        if (std::isnan(want))
          EXPECT_TRUE(std::isnan(got)) << c.what << " " << k << "," << r;
        else
          EXPECT_EQ(got, want) << c.what << " " << k << "," << r;
      }
    }
  }
}

TEST(TextTable, DecimalsReadToTheNearestDouble) {
  std::mt19937_64 rng(11);
  std::string text;
  std::vector<double> want;
  for (int k = 0; k < 2000; k++) {
    // Random bits reach the whole range of exponents, subnormals included, which a uniform
    // distribution over values would hardly touch. Patterns that happen to be infinities or NaN
    // are left out.
    uint64_t bits = rng();
    double v;
    memcpy(&v, &bits, 8);
    if (!std::isfinite(v)) continue;
    char buf[40];
    // 17 significant digits are enough to tell any two doubles apart, so a reader that rounds to
    // the nearest double must return exactly v. The longest such text has 24 characters and fits
    // the buffer.
    snprintf(buf, sizeof buf, "%.17g", v);
    text += buf;
    text += '\n';
    want.push_back(v);
  }
  Parsed p = parse(text);
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.columns.size(), 1u);
  EXPECT_EQ(p.columns[0], want);
}

TEST(TextTable, FaultsNameTheirLineAndColumn) {
  std::string seven = "t,x\n0,1\n1,2\n2,3\n# comment\n3,4\n4,1.2.3\n";
  VxTextOptions whitespace;
  struct Case {
    const char* what;
    std::string text;
    VxTextOptions options;
    size_t line;
    // Counts from 0, so 1 is the second field. It is -1 where the fault concerns the line as a
    // whole, such as too many fields or an open quote; for a short line it is the first field
    // missing.
    int column;
    const char* field;
    const char* message;
  } cases[] = {
      {"bad number on line 7", seven, csv(), 7, 1, "1.2.3", "is not a number"},
      {"empty field", "a,b\n1,\n", csv(), 2, 1, "", "is empty"},
      {"short line", "1 2 3\n4 5\n", whitespace, 2, 2, "", "is missing (the line has 2 fields of 3)"},
      {"long line", "1,2\n3,4,5\n", csv(), 2, -1, "", "has 3 fields, the table 2"},
      {"unclosed quote", "a,b\n1,\"2\n3,4\n", csv(), 2, -1, "", "has a quote that is not closed"},
      {"line count after a quoted line end", "\"a\nb\",c\n1,x\n", csv(), 3, 1, "x",
       "is not a number"},
      {"CRLF lines count once", "1,2\r\n3,4\r\n5,y\r\n", csv(), 3, 1, "y", "is not a number"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.text, c.options);
    EXPECT_FALSE(p.ok) << c.what;
    EXPECT_EQ(p.error.line, c.line) << c.what;
    EXPECT_EQ(p.error.column, c.column) << c.what;
    EXPECT_EQ(p.error.field, c.field) << c.what;
    EXPECT_EQ(p.error.what, c.message) << c.what;
  }
}

// Large tables are read in windows split among threads: whatever lines a
// table holds, and wherever they fall against the pieces, the result must
// be that of one thread reading line by line.
TEST(TextTable, ThreadsReadLargeTablesAsOneThreadDoes) {
  std::mt19937_64 rng(29);
  // Odd lines the general path reads; the empty field only where missing
  // fields are NaN, else it would be the first fault.
  auto table_text = [&](size_t rows, int odd_every, bool crlf, bool final_newline, bool bad,
                        bool empty_fields) {
    std::string text = "t,x,y\n";
    char buf[96];
    for (size_t r = 0; r < rows; r++) {
      // The test for zero comes first, since the remainder by zero would be undefined.
      if (odd_every && rng() % static_cast<unsigned>(odd_every) == 0) {
        static const char* odd[] = {"# a comment\n", "\n", "\"4\",5,6\n", "7,8,9 # note\n",
                                    "  10 , 11 , 12\n", "1,,3\n"};
        // "1,,3" is last in the list, so drawing from five instead of six leaves it out.
        text += odd[rng() % (empty_fields ? 6 : 5)];
      }
      // The middle column is a whole number between -1000000 and 999999 divided by a power of two
      // up to 2^29, which varies the sign, the number of digits and the form %g chooses.
      snprintf(buf, sizeof buf, "%.6f,%.10g,%lld", r * 0.001,
               std::ldexp(static_cast<double>(rng() % 2000000) - 1e6, -static_cast<int>(rng() % 30)),
               static_cast<long long>(rng() % 100000) - 50000);
      text += buf;
      // The q lands on the last field of the row, for 300000 rows the one with r = 225000. No
      // other part of the generated text contains a q, and the search for the fault's line below
      // relies on that.
      if (bad && r == rows * 3 / 4) text += "q";  // 12q is no number
      text += crlf ? "\r\n" : "\n";
    }
    // Removes the line end of the last row, two characters for CRLF and one otherwise.
    if (!final_newline) text.resize(text.size() - (crlf ? 2 : 1));
    return text;
  };
  struct Case {
    const char* what;
    size_t rows;
    int odd_every;  // one odd line in about so many (0: none)
    bool crlf, final_newline, bad, missing_nan;
  } cases[] = {
      {"plain lines", 400000, 0, false, true, false, false},
      {"plain lines, CRLF, no final line end", 300000, 0, true, false, false, false},
      {"an odd line now and then", 300000, 50000, false, true, false, true},
      {"odd lines often", 200000, 37, false, false, false, true},
      {"a bad number three quarters in", 300000, 0, false, true, true, false},
      {"a bad number after odd lines", 300000, 80000, false, true, true, false},
  };
  for (const Case& c : cases) {
    std::string text =
        table_text(c.rows, c.odd_every, c.crlf, c.final_newline, c.bad, c.missing_nan);
    // Both runs get the same text and the same options apart from the thread count, so a
    // difference in the result can come from nothing else.
    VxTextOptions one = csv(), many = csv();
    one.missing_nan = many.missing_nan = c.missing_nan;
    one.threads = 1;
    many.threads = 8;
    Parsed a = parse(text, one), b = parse(text, many);
    // Checks the single-threaded run against the known outcome first; otherwise two runs failing
    // alike would count as agreement.
    EXPECT_EQ(a.ok, !c.bad) << c.what;
    EXPECT_EQ(b.ok, a.ok) << c.what;
    EXPECT_EQ(b.error.line, a.error.line) << c.what;
    EXPECT_EQ(b.error.column, a.error.column) << c.what;
    EXPECT_EQ(b.error.field, a.error.field) << c.what;
    ASSERT_EQ(b.columns.size(), a.columns.size()) << c.what;
    for (size_t k = 0; k < a.columns.size(); k++) {
      // This holds for the faulty tables too: the row count reported after a fault, and the values
      // in those rows, must not depend on the number of threads.
      ASSERT_EQ(b.columns[k].size(), a.columns[k].size()) << c.what << " column " << k;
      // Differences are counted and checked once per column, so a broken reader gives one message
      // and not hundreds of thousands.
      size_t differ = 0;
      for (size_t r = 0; r < a.columns[k].size(); r++) {
        double x = a.columns[k][r], y = b.columns[k][r];
        if (!(x == y || (std::isnan(x) && std::isnan(y)))) differ++;
      }
      EXPECT_EQ(differ, 0u) << c.what << " column " << k;
    }
    if (c.bad) {
      // The line the fault is on, counted from the text itself.
      size_t at = text.find('q');
      // The line is one more than the line ends before the q, which includes the header and any
      // odd lines put in between.
      EXPECT_EQ(a.error.line, 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + at, '\n')))
          << c.what;
    }
  }
}

TEST(TextTable, IntColumnsRefuseWhatTheyCantHold) {
  std::string text = "1 2.7\n3 -4.9\n5 3e9\n";
  VxTextTable table(text.data(), text.size(), VxTextOptions());
  VxTextError err;
  ASSERT_TRUE(table.start(&err));
  std::vector<int32_t> a(table.row_bound()), b(table.row_bound());
  // Each sink names the type of its buffer, so the range check happens as the field is stored: 3e9
  // is a valid number but above 2147483647.
  VxTextColumn sinks[2] = {{a.data(), VxNumType::kInt32}, {b.data(), VxNumType::kInt32}};
  size_t rows = 0;
  EXPECT_FALSE(table.read(sinks, &rows, &err));
  EXPECT_EQ(err.line, 3u);
  EXPECT_EQ(err.column, 1);
  EXPECT_EQ(err.field, "3e9");
  EXPECT_EQ(err.what, "is beyond the range of an int matrix");
  // Fractions are cut toward zero, 2.7 to 2 and -4.9 to -4, and the rows before the fault keep
  // their values.
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], -4);
}

// A field the plain reading refuses goes to the caller's reader; columns
// not kept are not read at all.
TEST(TextTable, OtherNumberFormsGoToTheCallersReader) {
  struct Seen {
    std::vector<std::string> fields;
  } seen;
  VxTextOptions o = csv();
  // The pointer comes back as the first argument of the reader, which lets a lambda without
  // captures record its calls in seen.
  o.number_ctx = &seen;
  o.number = [](void* ctx, const char* text, size_t n, double* v) {
    // The field is given by address and length, so the copy takes n characters and doesn't look
    // for a terminating zero.
    std::string s(text, n);
    static_cast<Seen*>(ctx)->fields.push_back(s);
    // Returning false says the field is no number, which is how the names a, b and c come to form
    // a header.
    if (s != "0x1F") return false;
    *v = 31;
    return true;
  };
  std::string text = "a,b,c\n0x1F,junk,2\n";
  VxTextTable table(text.data(), text.size(), o);
  VxTextError err;
  ASSERT_TRUE(table.start(&err));
  double a = 0, c = 0;
  // The empty sink in the middle marks column 1 as not kept, so "junk" there is no fault and never
  // reaches the reader.
  VxTextColumn sinks[3] = {{&a, VxNumType::kFloat64}, {}, {&c, VxNumType::kFloat64}};
  size_t rows = 0;
  ASSERT_TRUE(table.read(sinks, &rows, &err));
  EXPECT_EQ(rows, 1u);
  EXPECT_EQ(a, 31);
  EXPECT_EQ(c, 2);
  // The header test asked about every name; the read only about column 0.
  EXPECT_EQ(seen.fields, (std::vector<std::string>{"a", "b", "c", "0x1F"}));
}

}  // namespace
