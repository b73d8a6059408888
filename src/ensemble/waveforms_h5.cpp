#include "ensemble/waveforms_h5.h"

#include <hdf5.h>

#include <algorithm>
#include <cstring>

#include "fmtio/failure.h"

namespace duvore::ensemble {

namespace {

// An HDF5 identifier closed with its function when it goes out of scope.
class Id {
 public:
  Id() = default;
  Id(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  Id(const Id&) = delete;
  Id& operator=(const Id&) = delete;
  Id(Id&& o) noexcept : id_(o.id_), close_(o.close_) { o.id_ = H5I_INVALID_HID; }
  Id& operator=(Id&& o) noexcept {
    std::swap(id_, o.id_);
    std::swap(close_, o.close_);
    return *this;
  }
  ~Id() {
    if (id_ >= 0 && close_) close_(id_);
  }
  hid_t get() const { return id_; }
  bool ok() const { return id_ >= 0; }

 private:
  hid_t id_ = H5I_INVALID_HID;
  herr_t (*close_)(hid_t) = nullptr;
};

// A dataset of records, with its name for messages.
struct RecordDataset {
  Id id;
  const char* name;
};

}  // namespace

struct WaveformFile::Handles {
  Id file, filespace, memspace;
  std::vector<RecordDataset> datasets;  // of the motions chosen, in their order
};

namespace {

void check(bool ok, const std::filesystem::path& path, const char* what) {
  if (!ok) throw output_error(path.string() + ": cannot write the waveforms (" + what + ")");
}

Id object_properties(hid_t kind) {
  Id p(H5Pcreate(kind), H5Pclose);
  H5Pset_obj_track_times(p.get(), false);
  return p;
}

void string_attribute(hid_t where, const char* name, const std::string& value,
                      const std::filesystem::path& path) {
  Id type(H5Tcopy(H5T_C_S1), H5Tclose);
  H5Tset_size(type.get(), std::max<std::size_t>(value.size(), 1));
  H5Tset_strpad(type.get(), H5T_STR_NULLPAD);
  Id space(H5Screate(H5S_SCALAR), H5Sclose);
  Id a(H5Acreate2(where, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  check(a.ok() && H5Awrite(a.get(), type.get(), value.empty() ? "" : value.data()) >= 0, path,
        name);
}

void number_attribute(hid_t where, const char* name, double value,
                      const std::filesystem::path& path) {
  Id space(H5Screate(H5S_SCALAR), H5Sclose);
  Id a(H5Acreate2(where, name, H5T_IEEE_F64LE, space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  check(a.ok() && H5Awrite(a.get(), H5T_NATIVE_DOUBLE, &value) >= 0, path, name);
}

void vector_dataset(hid_t where, const char* name, const std::vector<double>& v,
                    const std::filesystem::path& path) {
  const hsize_t n = v.size();
  Id space(H5Screate_simple(1, &n, nullptr), H5Sclose);
  Id dcpl = object_properties(H5P_DATASET_CREATE);
  Id d(H5Dcreate2(where, name, H5T_IEEE_F64LE, space.get(), H5P_DEFAULT, dcpl.get(), H5P_DEFAULT),
       H5Dclose);
  check(
      d.ok() && H5Dwrite(d.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()) >= 0,
      path, name);
}

}  // namespace

namespace {

// The run's description, corrections, units and grid as the root group's attributes.
void write_root_attributes(hid_t f, const WaveformInfo& info, const std::filesystem::path& path) {
  string_attribute(f, "program", "duvore-ensemble", path);
  std::string description;
  for (const std::string& line : info.description) description += line + "\n";
  string_attribute(f, "description", description, path);
  string_attribute(f, "corrections", info.corrections, path);
  // The units of the motions chosen: "m/s2" alone by default, as the file has always said.
  std::string units, motions;
  for (std::size_t k = 0; k < waveform_motions.size(); ++k) {
    if (!info.motions.chosen[k]) continue;
    const WaveformMotion& m = waveform_motions[k];
    if (!motions.empty()) {
      units += ", ";
      motions += ",";
    }
    units +=
        info.motions.count() == 1 ? std::string(m.units) : m.dataset + std::string(" ") + m.units;
    motions += m.dataset;
  }
  string_attribute(f, "units", units, path);
  string_attribute(f, "motions", motions, path);
  string_attribute(f, "components", "x (north), y (east), z (down)", path);
  string_attribute(f, "origin", info.origin, path);
  number_attribute(f, "dt", info.dt, path);
  number_attribute(f, "samples", info.samples, path);
}

// One dataset per motion chosen, in their order: one chunk per site of a realization.
std::vector<RecordDataset> record_datasets(hid_t f, hid_t filespace, const WaveformInfo& info,
                                           const std::filesystem::path& path) {
  const hsize_t chunk[4] = {1, 1, 3, static_cast<hsize_t>(info.samples)};
  Id dcpl = object_properties(H5P_DATASET_CREATE);
  H5Pset_chunk(dcpl.get(), 4, chunk);
  H5Pset_shuffle(dcpl.get());
  H5Pset_deflate(dcpl.get(), 4);
  H5Pset_fill_time(dcpl.get(), H5D_FILL_TIME_NEVER);
  std::vector<RecordDataset> datasets;
  for (std::size_t k = 0; k < waveform_motions.size(); ++k) {
    if (!info.motions.chosen[k]) continue;
    const WaveformMotion& m = waveform_motions[k];
    Id d(H5Dcreate2(f, m.dataset, H5T_IEEE_F32LE, filespace, H5P_DEFAULT, dcpl.get(), H5P_DEFAULT),
         H5Dclose);
    check(d.ok(), path, m.dataset);
    string_attribute(d.get(), "units", m.units, path);
    string_attribute(d.get(), "dimensions", "realization, site, component, sample", path);
    number_attribute(d.get(), "dt", info.dt, path);
    datasets.push_back({std::move(d), m.dataset});
  }
  return datasets;
}

void site_names(hid_t group, const std::vector<Site>& sites, const std::filesystem::path& path) {
  std::size_t longest = 1;
  for (const Site& s : sites) longest = std::max(longest, s.name.size());
  std::vector<char> names(longest * sites.size(), '\0');
  for (std::size_t i = 0; i < sites.size(); ++i)
    std::memcpy(names.data() + i * longest, sites[i].name.data(), sites[i].name.size());
  Id type(H5Tcopy(H5T_C_S1), H5Tclose);
  H5Tset_size(type.get(), longest);
  H5Tset_strpad(type.get(), H5T_STR_NULLPAD);
  const hsize_t n = sites.size();
  Id space(H5Screate_simple(1, &n, nullptr), H5Sclose);
  Id ndcpl = object_properties(H5P_DATASET_CREATE);
  Id d(H5Dcreate2(group, "name", type.get(), space.get(), H5P_DEFAULT, ndcpl.get(), H5P_DEFAULT),
       H5Dclose);
  check(d.ok() && H5Dwrite(d.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, names.data()) >= 0,
        path, "sites/name");
}

// The site table: names, the program's coordinates and, with an origin, lon and lat.
void write_site_table(hid_t f, const WaveformInfo& info, const std::filesystem::path& path) {
  const std::vector<Site>& sites = *info.sites;
  Id gcpl = object_properties(H5P_GROUP_CREATE);
  Id group(H5Gcreate2(f, "sites", H5P_DEFAULT, gcpl.get(), H5P_DEFAULT), H5Gclose);
  check(group.ok(), path, "sites");
  site_names(group.get(), sites, path);
  std::vector<double> column(sites.size());
  const struct {
    const char* name;
    double Site::*member;
  } coordinates[] = {{"x", &Site::x}, {"y", &Site::y}, {"z", &Site::z}};
  for (const auto& c : coordinates) {
    for (std::size_t i = 0; i < sites.size(); ++i) column[i] = sites[i].*c.member;
    vector_dataset(group.get(), c.name, column, path);
  }
  if (info.lonlat && info.lonlat->size() == sites.size()) {
    for (std::size_t i = 0; i < sites.size(); ++i) column[i] = (*info.lonlat)[i].lon;
    vector_dataset(group.get(), "lon", column, path);
    for (std::size_t i = 0; i < sites.size(); ++i) column[i] = (*info.lonlat)[i].lat;
    vector_dataset(group.get(), "lat", column, path);
  }
}

}  // namespace

WaveformFile::WaveformFile(const std::filesystem::path& path, const WaveformInfo& info)
    : h_(std::make_unique<Handles>()),
      path_(path),
      temporary_(path.string() + ".tmp"),
      samples_(info.samples),
      buffer_(static_cast<std::size_t>(3 * info.samples)) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // failures are reported by the messages below
  Id fapl(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  H5Pset_libver_bounds(fapl.get(), H5F_LIBVER_V18, H5F_LIBVER_V18);
  // The root group's creation properties are the file's: no timestamps there either.
  Id fcpl = object_properties(H5P_FILE_CREATE);
  h_->file = Id(H5Fcreate(temporary_.c_str(), H5F_ACC_TRUNC, fcpl.get(), fapl.get()), H5Fclose);
  check(h_->file.ok(), temporary_, "create");
  const hid_t f = h_->file.get();
  write_root_attributes(f, info, path_);

  const hsize_t dims[4] = {static_cast<hsize_t>(info.realizations),
                           static_cast<hsize_t>(info.sites->size()), 3,
                           static_cast<hsize_t>(info.samples)};
  h_->filespace = Id(H5Screate_simple(4, dims, nullptr), H5Sclose);
  h_->datasets = record_datasets(f, h_->filespace.get(), info, path_);
  const hsize_t one_site[1] = {3 * static_cast<hsize_t>(info.samples)};
  h_->memspace = Id(H5Screate_simple(1, one_site, nullptr), H5Sclose);

  std::vector<double> realizations(static_cast<std::size_t>(info.realizations));
  for (std::size_t r = 0; r < realizations.size(); ++r)
    realizations[r] = info.first + static_cast<double>(r);
  vector_dataset(f, "realization", realizations, path_);
  write_site_table(f, info, path_);
}

WaveformFile::~WaveformFile() {
  if (h_) {
    h_.reset();
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
  }
}

void WaveformFile::write(int r, std::int64_t site, const double* values) {
  const hsize_t start[4] = {static_cast<hsize_t>(r), static_cast<hsize_t>(site), 0, 0};
  const hsize_t count[4] = {1, 1, 3, static_cast<hsize_t>(samples_)};
  check(
      H5Sselect_hyperslab(h_->filespace.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0,
      path_, "select");
  for (const RecordDataset& d : h_->datasets) {
    for (float& v : buffer_) v = static_cast<float>(*values++);
    check(H5Dwrite(d.id.get(), H5T_NATIVE_FLOAT, h_->memspace.get(), h_->filespace.get(),
                   H5P_DEFAULT, buffer_.data()) >= 0,
          path_, d.name);
  }
}

void WaveformFile::commit() {
  const bool flushed = H5Fflush(h_->file.get(), H5F_SCOPE_GLOBAL) >= 0;
  h_.reset();
  check(flushed, path_, "flush");
  std::error_code ec;
  std::filesystem::rename(temporary_, path_, ec);
  check(!ec, path_, "rename");
}

}  // namespace duvore::ensemble
