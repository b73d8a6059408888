// Sites on the Earth (--origin): sites files and grids in degrees, their messages, and the
// hand-off files that hazard, loss and GIS tools read: sitemesh.csv, gmf-data.csv,
// sites.geojson.
#include "ensemble/geography.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>

#include "ensemble/outputs.h"
#include "ensemble/process.h"
#include "fmtio/failure.h"
#include "support/shipped_example.h"

namespace duvore::ensemble {
namespace {

using namespace duvore::ensemble::testing;

std::string shortest(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

TEST(EnsembleGeography, SitesFileInDegrees) {
  const geo::Frame frame({137, 35});
  std::istringstream in(
      "\xEF\xBB\xBFName, LON ,Lat,depth,vs30\r\n"
      "A,137.05,35.05,0,400\r\n"
      "# a comment\n"
      "\n"
      " B ,136.9,34.95,12.5,620\n");
  std::vector<geo::LonLat> lonlat;
  const std::vector<Site> s = read_lonlat_sites(in, "st.csv", &frame, lonlat);
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(lonlat.size(), 2u);
  EXPECT_EQ(s[1].name, "B");
  EXPECT_EQ(lonlat[1].lon, 136.9);
  EXPECT_EQ(lonlat[1].lat, 34.95);
  EXPECT_EQ(s[1].z, 12.5);
  EXPECT_EQ(s[1].vs30, 620);
  const geo::FrameXY b = frame.to_frame({136.9, 34.95});
  EXPECT_EQ(s[1].x, b.x);
  EXPECT_EQ(s[1].y, b.y);
  EXPECT_LT(s[1].x, 0);  // south
  EXPECT_LT(s[1].y, 0);  // west
  std::istringstream short_header("name,lon,lat\nC,137,35\n");
  const std::vector<Site> c = read_lonlat_sites(short_header, "st.csv", &frame, lonlat);
  EXPECT_EQ(c[0].x, 0);
  EXPECT_EQ(c[0].z, 0);
  EXPECT_FALSE(c[0].vs30.has_value());
  // Numbers as the sites file in metres reads them: a leading '+' and a value below the
  // smallest double (its nearest double, 0) once were refused in degrees only.
  std::istringstream signs("name,lon,lat,depth,vs30\nD,+137.05,+35.05,1e-400,+760\n");
  const std::vector<Site> d = read_lonlat_sites(signs, "st.csv", &frame, lonlat);
  EXPECT_EQ(lonlat[0].lon, 137.05);
  EXPECT_EQ(lonlat[0].lat, 35.05);
  EXPECT_EQ(d[0].z, 0);
  EXPECT_EQ(d[0].vs30, 760);
}

// Each bad file or grid with its message: input errors (status 2) for files, usage errors
// (status 1) for the command line's grids.
TEST(EnsembleGeography, BadGeographicInputsSayWhy) {
  const geo::Frame frame({137, 35});
  const struct {
    std::string text;
    bool with_origin;
    std::string message;
  } files[] = {
      {"name,lon,lat\nA,137,35\n", false,
       "st.csv:1: the sites are in longitude and latitude: give --origin LON,LAT, the point of "
       "the input file's x = y = 0"},
      {"name,lon,lat\nA,137,95\n", true,
       "st.csv:2: site A: latitude 95 is not between -90 and 90 degrees"},
      {"name,lon,lat\nA,137,38\n", true,
       "st.csv:2: site A: 332.9 km from the origin 137,35, beyond the frame's range of 300.0 km"},
      {"name,lon,lat\nA,137,north\n", true,
       "st.csv:2: lat of site A: \"north\" is not a finite number"},
      {"name,lon,lat,z\nA,137,35,0\n", true,
       "st.csv:1: expected the header name,lon,lat with depth and vs30 if given "
       "(name,lon,lat[,depth][,vs30]), found \"name,lon,lat,z\""},
      {"name,lon,lat\nA,137,35,0\n", true, "st.csv:2: expected 3 fields, found 4"},
      {"name,lon,lat\nA,137,35\nA,137.1,35\n", true, "st.csv:3: site A appears twice"},
      {"name,lon,lat,vs30\nA,137,35,-1\n", true, "st.csv:2: vs30 of site A must be positive"},
      // The rules of the sites file in metres (one reader of fields, numbers and names): a
      // control character in a name or a field was copied raw into tables and messages.
      {"name,lon,lat\nA\rB,137,35\n", true,
       "st.csv:2: site name \"A\\rB\" holds a control character (tab, carriage return, NUL, "
       "escape, ...)"},
      {"name,lon,lat\n\x1B[2J,137,35\n", true,
       "st.csv:2: site name \"\\x1B[2J\" holds a control character (tab, carriage return, "
       "NUL, escape, ...)"},
      {"name,lon,lat\nA,137,\x1B[2J\n", true,
       "st.csv:2: lat of site A: \"\\x1B[2J\" is not a finite number"},
      {"name,lon,lat\n,137,35\n", true, "st.csv:2: empty site name"},
      {"name,lon,lat\n\"A\",137,35\n", true,
       "st.csv:2: site names are written without quotes: \"A\""},
      {"name,lon,lat,depth\nA,137,35,1e999\n", true,
       "st.csv:2: depth of site A: \"1e999\" is not a finite number"},
      {"name,lon,lat\nA,++137,35\n", true,
       "st.csv:2: lon of site A: \"++137\" is not a finite number"},
  };
  for (const auto& c : files) {
    std::istringstream in(c.text);
    std::vector<geo::LonLat> lonlat;
    try {
      read_lonlat_sites(in, "st.csv", c.with_origin ? &frame : nullptr, lonlat);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const Failure& f) {
      EXPECT_EQ(f.status, ExitStatus::input);
      EXPECT_EQ(std::string(f.what()), c.message);
    }
  }
  const TempFolder folder;
  write_file(folder / "mixed.csv", "name,x,lat,z\nA,1,35,0\n");
  write_file(folder / "far.csv", "name,x,y,z\nA,0,0,0\nB,250000,200000,0\n");
  write_file(folder / "same.csv", "name,x,y,z\nA,0,0,0\nB,0.3,0.2,0\n");
  const struct {
    std::string file, message;
  } whole_files[] = {
      {"mixed.csv",
       ":1: the header mixes coordinates in metres (x, y) with degrees (lon, lat); give "
       "name,x,y,z[,vs30] or name,lon,lat[,depth][,vs30]"},
      {"far.csv",
       ": site B: 320.2 km from the origin 137,35, beyond the frame's range of 300.0 km"},
  };
  for (const auto& c : whole_files) {
    std::vector<geo::LonLat> lonlat;
    const std::string path = (folder / c.file).string();
    try {
      read_sites_file(path, &frame, lonlat);
      ADD_FAILURE() << "accepted " << c.file;
    } catch (const Failure& f) {
      EXPECT_EQ(f.status, ExitStatus::input);
      EXPECT_EQ(std::string(f.what()), path + c.message);
    }
  }
  std::vector<geo::LonLat> lonlat;
  const std::vector<Site> same = read_sites_file((folder / "same.csv").string(), &frame, lonlat);
  try {
    check_distinct_lonlat(same, lonlat, "same.csv");
    ADD_FAILURE() << "accepted two sites 0.36 m apart";
  } catch (const Failure& f) {
    EXPECT_EQ(f.status, ExitStatus::input);
    EXPECT_EQ(std::string(f.what()),
              "same.csv: sites A and B have the same longitude and latitude to five decimals "
              "(about 1 m), which hazard and loss tools refuse");
  }

  const struct {
    std::string grid, message;
  } grids[] = {
      {"136,138,0.5,34,36",
       "--grid-lonlat: expected LONMIN,LONMAX,DLON,LATMIN,LATMAX,DLAT, found "
       "\"136,138,0.5,34,36\""},
      {"136,138,0,34,36,1", "--grid-lonlat: the steps DLON and DLAT must be positive"},
      {"136,138,1,36,34,1",
       "--grid-lonlat: LONMAX must not be below LONMIN, nor LATMAX below LATMIN"},
      {"136,138,1,34,91,1", "--grid-lonlat: latitudes must lie between -90 and 90 degrees"},
      {"136,x,1,34,36,1", "--grid-lonlat: expected a number, found \"x\""},
  };
  for (const auto& c : grids) {
    try {
      parse_grid_lonlat(c.grid);
      ADD_FAILURE() << "accepted " << c.grid;
    } catch (const Failure& f) {
      EXPECT_TRUE(f.usage);
      EXPECT_EQ(std::string(f.what()), c.message);
    }
  }
  try {
    lonlat_grid_sites(parse_grid_lonlat("133,141,1,34,36,1"), frame, lonlat);
    ADD_FAILURE() << "accepted a grid 8 degrees wide";
  } catch (const Failure& f) {
    EXPECT_TRUE(f.usage);
    EXPECT_EQ(std::string(f.what()),
              "--grid-lonlat: site lon0-lat0: 383.7 km from the origin 137,35, beyond the "
              "frame's range of 300.0 km");
  }
  const std::vector<Site> grid =
      lonlat_grid_sites(parse_grid_lonlat("136.9,137.1,0.1,34.95,35.05,0.05"), frame, lonlat);
  ASSERT_EQ(grid.size(), 9u);
  EXPECT_EQ(grid[5].name, "lon2-lat1");
  EXPECT_NEAR(lonlat[5].lon, 137.1, 1e-12);
  EXPECT_NEAR(lonlat[5].lat, 35.0, 1e-12);
  EXPECT_NEAR(grid[4].x, 0, 1e-6);
  EXPECT_NEAR(grid[4].y, 0, 1e-6);
}

// The site mesh as the OpenQuake engine reads it (commonlib/readinput.py, _smparse): site_id
// 0 ... N-1 first, lon and lat to five decimals, custom_site_id only where every name fits in 8
// characters, vs30 only where every site has one.
TEST(EnsembleGeography, SitemeshInDegrees) {
  const std::vector<Site> sites = {{"ST01", 0, 0, 0, 400.0}, {"ST02", 1, 2, 0, 760.0}};
  const std::vector<geo::LonLat> lonlat = {{137.05, 35.05}, {-0.123456, -12.000004}};
  EXPECT_EQ(sitemesh_csv(sites, lonlat),
            "site_id,lon,lat,custom_site_id,vs30\n"
            "0,137.05000,35.05000,ST01,400\n"
            "1,-0.12346,-12.00000,ST02,760\n");
  const std::vector<Site> long_names = {{"station-one", 0, 0, 0, {}}, {"ST02", 1, 2, 0, 760.0}};
  EXPECT_EQ(sitemesh_csv(long_names, lonlat),
            "site_id,lon,lat\n"
            "0,137.05000,35.05000\n"
            "1,-0.12346,-12.00000\n");
}

// A study given as a station list in degrees runs end to end, and gives what the same stations
// in metres give (the metres are the frame's for the degrees, written so that they read back
// to the same doubles): the same measures to the byte; lon and lat in the site tables; the pair
// with the chosen IMTs in g and cm/s; a GeoJSON of the medians and sigmas.
TEST(EnsembleGeography, StationsInDegreesEndToEnd) {
  const TempFolder folder;
  write_file(folder / "in.csv", duvore::testing::shipped_example(1024));
  const geo::Frame frame({137, 35});
  const char* names[] = {"ST01", "ST02", "ST03", "ST04"};
  const geo::LonLat where[] = {{137.05, 35.05}, {137.1, 35.15}, {136.95, 35.1}, {136.9, 34.95}};
  std::string degrees = "name,lon,lat,depth,vs30\n", metres = "name,x,y,z,vs30\n";
  for (int i = 0; i < 4; ++i) {
    const geo::FrameXY p = frame.to_frame(where[i]);
    degrees += std::string(names[i]) + "," + shortest(where[i].lon) + "," + shortest(where[i].lat) +
               ",0," + std::to_string(300 + 100 * i) + "\n";
    metres += std::string(names[i]) + "," + shortest(p.x) + "," + shortest(p.y) + ",0," +
              std::to_string(300 + 100 * i) + "\n";
  }
  write_file(folder / "deg.csv", degrees);
  write_file(folder / "m.csv", metres);
  const std::string common = "in.csv --origin 137,35 --realizations 2 --first 3 --highpass 0.1 ";
  const Outcome d =
      run_in(folder.path(), ensemble_command(common + "--sites deg.csv -o deg "
                                                      "--gmf-imts 'SA(1.0),PGV,PGA,SA(0.3)'"));
  ASSERT_EQ(d.status, 0) << d.err;
  const Outcome m =
      run_in(folder.path(), ensemble_command(common + "--sites m.csv -o m "
                                                      "--gmf-imts 'SA(1.0),PGV,PGA,SA(0.3)'"));
  ASSERT_EQ(m.status, 0) << m.err;
  for (const char* file :
       {"intensity-measures.csv", "statistics.csv", "gmf-data.csv", "sitemesh.csv"})
    EXPECT_TRUE(read_file(folder / "deg" / file) == read_file(folder / "m" / file)) << file;

  const auto sites = csv_rows(folder / "deg" / "sites.csv");
  ASSERT_EQ(sites.size(), 5u);
  EXPECT_EQ(sites[0][2], "lon");
  EXPECT_EQ(sites[0][3], "lat");
  EXPECT_EQ(sites[2][2], "137.1");
  EXPECT_EQ(sites[2][3], "35.15");
  const auto mesh = csv_rows(folder / "deg" / "sitemesh.csv");
  EXPECT_EQ(mesh[0], (std::vector<std::string>{"site_id", "lon", "lat", "custom_site_id", "vs30"}));
  EXPECT_EQ(mesh[4], (std::vector<std::string>{"3", "136.90000", "34.95000", "ST04", "600"}));

  // gmf-data.csv: event ids from 0 (realization - first), every site per event, the IMTs in
  // the order given, PGA and SA in g and PGV in cm/s from the RotD50 columns in SI units.
  const auto gmf = csv_rows(folder / "deg" / "gmf-data.csv");
  ASSERT_EQ(gmf.size(), 1u + 2 * 4);
  EXPECT_EQ(gmf[0], (std::vector<std::string>{"event_id", "site_id", "gmv_SA(1.0)", "gmv_PGV",
                                              "gmv_PGA", "gmv_SA(0.3)"}));
  const auto im = csv_rows(folder / "deg" / "intensity-measures.csv");
  std::size_t header = 0;
  while (im[header][0] != "realization") ++header;
  auto column = [&](const std::string& name) {
    for (std::size_t c = 0; c < im[header].size(); ++c)
      if (im[header][c] == name) return c;
    ADD_FAILURE() << "no column " << name;
    return std::size_t{0};
  };
  const struct {
    std::size_t gmf_column;
    std::string measure;
    double factor;
  } checks[] = {{2, "PSA-RotD50-1.0s(m/s2)", 1 / 9.80665},
                {3, "PGV-RotD50(m/s)", 100},
                {4, "PGA-RotD50(m/s2)", 1 / 9.80665},
                {5, "PSA-RotD50-0.3s(m/s2)", 1 / 9.80665}};
  for (std::size_t row = 1; row < gmf.size(); ++row) {
    const auto& r = im[header + row];
    EXPECT_EQ(gmf[row][0], std::to_string((row - 1) / 4));
    EXPECT_EQ(gmf[row][1], std::to_string((row - 1) % 4));
    EXPECT_EQ(r[0], std::to_string(3 + (row - 1) / 4));
    for (const auto& c : checks) {
      const double want = std::stod(r[column(c.measure)]) * c.factor;
      EXPECT_NEAR(std::stod(gmf[row][c.gmf_column]), want, 1e-6 * want) << c.measure;
    }
  }

  // sites.geojson: a FeatureCollection of points at [lon, lat] with the statistics' medians.
  const std::string geojson = read_file(folder / "deg" / "sites.geojson");
  EXPECT_EQ(geojson.rfind("{\"type\": \"FeatureCollection\", \"features\": [\n", 0), 0u);
  EXPECT_NE(geojson.find("{\"type\": \"Feature\", \"geometry\": {\"type\": \"Point\", "
                         "\"coordinates\": [136.95, 35.1]}, \"properties\": {\"site_id\": 2, "
                         "\"site\": \"ST03\", \"vs30\": 500, \"PGA-x(m/s2) median\": "),
            std::string::npos);
  const auto stats = csv_rows(folder / "deg" / "statistics.csv");
  for (const auto& row : stats)
    if (row.size() == 8 && row[0] == "1" && row[2] == "PSA-RotD50-0.3s(m/s2)") {
      EXPECT_NE(geojson.find("\"PSA-RotD50-0.3s(m/s2) median\": " + row[6] +
                             ", \"PSA-RotD50-0.3s(m/s2) sigma_ln\": " + row[4]),
                std::string::npos);
    }
  EXPECT_TRUE(geojson.ends_with("}}\n]}\n"));
  EXPECT_NE(read_file(folder / "deg" / "run.json").find("\"origin\": [137, 35]"),
            std::string::npos);

  // Without --origin, a sites file in degrees stops before any work with status 2.
  const Outcome no_origin =
      run_in(folder.path(), ensemble_command("in.csv --sites deg.csv -o none"));
  EXPECT_EQ(no_origin.status, 2);
  EXPECT_NE(no_origin.err.find("deg.csv:1: the sites are in longitude and latitude: give "
                               "--origin LON,LAT"),
            std::string::npos)
      << no_origin.err;
}

}  // namespace
}  // namespace duvore::ensemble
