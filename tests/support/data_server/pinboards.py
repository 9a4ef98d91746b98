"""The pinboards that the stand-in knows. sample_shop.h lists them for tests."""

_COMPLETED_SALES = "from sales s, salelines l where l.sid = s.sid and s.phase = 1"
_AT_LOCATION = "and ?1 in ('', cast(s.location_id as text))"
_TODAY = f"{_COMPLETED_SALES} {_AT_LOCATION} and s.completeddt >= vek$date(today)"

# ?1 and ?2 are the parameters p1 and p2.
_QUERIES = {
    "product.description": "select description from products where pid = ?1",
    "product.price": "select price from products where pid = ?1",
    "product.currentcost": "select costprice from products where pid = ?1",
    "product.reorderlevel": "select reorderlevel from products where pid = ?1",
    "product.onhand": "select coalesce(sum(qoh), 0) from products_inventory"
    " where pid = ?1 and ?2 in ('', '0', cast(location_id as text))",
    "department.description": "select description from departments where depid = ?1",
    "customer.name": "select name from customers where cid = ?1",
    "sales.today.count": f"select count(distinct s.sid) {_TODAY}",
    "sales.today.revenue": f"select total(l.totalprice) {_TODAY}",
    "sales.week.revenue": f"select total(l.totalprice) {_COMPLETED_SALES} {_AT_LOCATION}",
}


class UnknownPinboard(Exception):
    pass


def evaluate(shop, name, parameters):
    name = name.lower()
    if name == "echo":
        return ";".join(f"{key}={value}" for key, value in parameters.items())
    if name == "sum":
        return sum(map(float, parameters.values()))
    if name not in _QUERIES:
        raise UnknownPinboard(f"No pinboard is called {name}")
    sql = _QUERIES[name]
    return shop.value(sql, *(parameters.get(f"p{n}", "") for n in (1, 2) if f"?{n}" in sql))
