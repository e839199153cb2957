/*
 * Pairs each object file name with the function that builds its mesh; the table is made on the
 * first call and shared by reference.
 */
#include "assets/objects/models/models.h"

namespace objects {

const std::vector<Model>& ShowModels() {
  static const std::vector<Model> models{
      {"3dflag.tsl", Flag},    {"sphere.tsl", Sphere},     {"head2.tsl", Head},   {"star.tsl", Star},
      {"countach.tsl", Car},   {"football.tsl", Football}, {"sword.tsl", Sword},  {"beer.tsl", Beer},
      {"crook.tsl", Crook},    {"heart.tsl", Heart},       {"tripipe.tsl", Tripipe}, {"gundam.tsl", RobotHead},
  };
  return models;
}

}  // namespace objects
