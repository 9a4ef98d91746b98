-- The sample shop. Every value follows from its row's number: sample_shop.h has the same rules.
-- Columns declared as money or datetime go over the wire as such, and nanable as doubles.

create table products (
  pid integer primary key, description text, price money, costprice money, barcode text,
  depid integer, weight real, reorderlevel integer, entrydt datetime);
create table departments (depid integer primary key, description text);
create table products_inventory (
  pid integer, location_id integer, qoh integer, primary key (pid, location_id)) without rowid;
create table customers (cid integer primary key, name text, email text, balance money);
create table sales (
  sid integer primary key, cid integer, location_id integer, phase integer, completeddt datetime);
create table salelines (sid integer, pid integer, qty integer, totalprice money);

insert into departments values (1, 'Kitchen'), (2, 'Dining'), (3, 'Living'), (4, 'Garden');

with recursive numbers(n) as (
  select 1 where :products > 0 union all select n + 1 from numbers where n < :products)
insert into products select
  n,
  ('["Oak","Copper","Linen","Slate","Glass","Bamboo","Enamel"]' ->> (n % 7)) || ' ' ||
  ('["Bowl","Tray","Lamp","Vase","Stool","Jug","Planter","Basket","Clock"]' ->> (n % 9)) || ' ' || n,
  2.5 + n * 7 % 40 * 1.25,
  iif(n % 10 = 0, 0, (2.5 + n * 7 % 40 * 1.25) / 2),
  printf('20%011d', n),
  1 + n % 4,
  n % 16 * 0.125,
  n % 5 * 2,
  datetime('2024-01-01 09:00', (n % 365) || ' days')
from numbers;

with locations(id) as (values (1), (2))
insert into products_inventory select pid, id, (pid * 3 + id * 5) % 17 from products, locations;

with recursive numbers(n) as (
  select 1 where :customers > 0 union all select n + 1 from numbers where n < :customers)
insert into customers select
  n,
  ('["Ana","Ben","Chloe","Dev","Elsa","Finn","Grace"]' ->> (n % 7)) || ' ' ||
  ('["Walker","Singh","Moreau","Okafor","Tanaka"]' ->> (n % 5)),
  'customer' || n || '@example.com',
  n % 6 * 12.5
from numbers;

-- Twenty sales on each of the last seven days, today's first. Every tenth was never completed.
with recursive numbers(n) as (select 1 union all select n + 1 from numbers where n < 140)
insert into sales select
  n,
  1 + n % :customers,
  1 + n % 2,
  iif(n % 10 = 0, 2, 1),
  datetime(:today, -((n - 1) / 20) || ' days', (540 + (n - 1) % 20 * 24) || ' minutes')
from numbers;

with lines(line) as (values (1), (2), (3))
insert into salelines select sid, pid, 1 + (sid + line) % 3, (1 + (sid + line) % 3) * price
from sales, lines, products
where line <= 1 + sid % 3 and pid = 1 + (sid * 5 + line * line) % min(:products, 24);
